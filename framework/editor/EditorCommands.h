// The command codes of the editor family: editing and file commands (below 256,
// so that they can be disabled) and the editor's own cursor and editing commands.
#pragma once

#include <cstdint>

namespace qv {

constexpr uint16_t CutCmd = 20;
constexpr uint16_t CopyCmd = 21;
constexpr uint16_t PasteCmd = 22;
constexpr uint16_t UndoCmd = 23;
constexpr uint16_t ClearCmd = 24;
constexpr uint16_t SaveCmd = 80;
constexpr uint16_t SaveAsCmd = 81;
constexpr uint16_t FindCmd = 82;
constexpr uint16_t ReplaceCmd = 83;
constexpr uint16_t SearchAgainCmd = 84;

constexpr uint16_t CharLeftCmd = 500;
constexpr uint16_t CharRightCmd = 501;
constexpr uint16_t WordLeftCmd = 502;
constexpr uint16_t WordRightCmd = 503;
constexpr uint16_t LineStartCmd = 504;
constexpr uint16_t LineEndCmd = 505;
constexpr uint16_t LineUpCmd = 506;
constexpr uint16_t LineDownCmd = 507;
constexpr uint16_t PageUpCmd = 508;
constexpr uint16_t PageDownCmd = 509;
constexpr uint16_t TextStartCmd = 510;
constexpr uint16_t TextEndCmd = 511;
constexpr uint16_t NewLineCmd = 512;
constexpr uint16_t BackspaceCmd = 513;
constexpr uint16_t DeleteCharCmd = 514;
constexpr uint16_t DeleteWordCmd = 515;
constexpr uint16_t DeleteLineStartCmd = 516;
constexpr uint16_t DeleteLineEndCmd = 517;
constexpr uint16_t DeleteLineCmd = 518;
constexpr uint16_t InsertModeCmd = 519;
constexpr uint16_t StartSelectCmd = 520;
constexpr uint16_t HideSelectCmd = 521;
constexpr uint16_t AutoIndentCmd = 522;
constexpr uint16_t TitleChangedCmd = 523;

} // namespace qv
