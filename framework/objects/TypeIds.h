// Every type id written in front of a stored object, in one table, so no two
// classes can be given the same number by accident. The framework's classes use
// ids below 100; the demo programs' classes use ids from 10000 up, ten per tool.
// Each unit registers its own classes under these ids; test classes use ids
// from 30000 up, outside this table.
#pragma once

#include <cstdint>

namespace qv {

constexpr uint16_t ViewTypeId = 1;
constexpr uint16_t FrameTypeId = 2;
constexpr uint16_t ScrollBarTypeId = 3;
constexpr uint16_t ScrollingViewTypeId = 4;
constexpr uint16_t ListPaneTypeId = 5;
constexpr uint16_t GroupTypeId = 6;
constexpr uint16_t WindowTypeId = 7;
constexpr uint16_t DialogTypeId = 10;
constexpr uint16_t InputLineTypeId = 11;
constexpr uint16_t ButtonTypeId = 12;
constexpr uint16_t ChoiceGroupTypeId = 13;
constexpr uint16_t RadioButtonsTypeId = 14;
constexpr uint16_t CheckBoxesTypeId = 15;
constexpr uint16_t ListBoxTypeId = 16;
constexpr uint16_t StaticTextTypeId = 17;
constexpr uint16_t LabelTypeId = 18;
constexpr uint16_t HistoryButtonTypeId = 19;
constexpr uint16_t FormattedTextTypeId = 20;
constexpr uint16_t ColorGridTypeId = 21;
constexpr uint16_t MonoChoiceTypeId = 22;
constexpr uint16_t ColorSampleTypeId = 23;
constexpr uint16_t ColorGroupPaneTypeId = 24;
constexpr uint16_t ColorItemPaneTypeId = 25;
constexpr uint16_t ColorDialogTypeId = 26;
constexpr uint16_t BackgroundTypeId = 30;
constexpr uint16_t DesktopTypeId = 31;
constexpr uint16_t MenuBarTypeId = 40;
constexpr uint16_t DropDownMenuTypeId = 41;
constexpr uint16_t StatusLineTypeId = 42;
constexpr uint16_t CollectionTypeId = 50;
constexpr uint16_t StringCollectionTypeId = 51;
// StringTable (load only) and StringTableWriter (store only) share this id.
constexpr uint16_t StringTableTypeId = 52;
constexpr uint16_t FileNameInputTypeId = 60;
constexpr uint16_t FileEntryCollectionTypeId = 61;
constexpr uint16_t FileChoiceListTypeId = 62;
constexpr uint16_t FileDetailsLineTypeId = 63;
constexpr uint16_t FileDialogTypeId = 64;
constexpr uint16_t DirEntryCollectionTypeId = 65;
constexpr uint16_t DirectoryTreeTypeId = 66;
constexpr uint16_t ChDirDialogTypeId = 67;
constexpr uint16_t EditorTypeId = 70;
constexpr uint16_t MemoTypeId = 71;
constexpr uint16_t FileEditorTypeId = 72;
constexpr uint16_t PositionIndicatorTypeId = 73;
constexpr uint16_t EditWindowTypeId = 74;
constexpr uint16_t HelpTopicTypeId = 10000;
constexpr uint16_t HelpIndexTypeId = 10001;
constexpr uint16_t PuzzleViewTypeId = 10010;
constexpr uint16_t PuzzleWindowTypeId = 10011;
constexpr uint16_t CalendarViewTypeId = 10020;
constexpr uint16_t CalendarWindowTypeId = 10021;
constexpr uint16_t AsciiTableViewTypeId = 10030;
constexpr uint16_t AsciiReportLineTypeId = 10031;
constexpr uint16_t AsciiChartWindowTypeId = 10032;
constexpr uint16_t CalcDisplayTypeId = 10040;
constexpr uint16_t CalcDialogTypeId = 10041;
constexpr uint16_t RecordCollectionTypeId = 10050;
constexpr uint16_t RequiredInputLineTypeId = 10060;
constexpr uint16_t NumberInputLineTypeId = 10061;
constexpr uint16_t DataFormTypeId = 10070;
constexpr uint16_t FileViewerTypeId = 10080;
constexpr uint16_t FileWindowTypeId = 10081;

} // namespace qv
