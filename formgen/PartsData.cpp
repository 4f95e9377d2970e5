/*
 * Builds the sample parts, the form that edits them and the collection that holds them, and writes
 * form and collection into a resource file. writePartsFile() drives it all: each sample becomes a
 * PartRecord, passes through the form's controls into a newly allocated record, and joins the
 * collection. The form's controls and the PartRecord layout therefore have to agree. Stream
 * failures are not tested for along the way, since PartsStream::error() ends the program.
 */
#include "PartsData.h"

#include "DataForm.h"
#include "FormRegistration.h"
#include "NumberInputLine.h"
#include "RecordCollection.h"
#include <quillview/devices/Screen.h>
#include <quillview/devices/TextFormat.h>
#include <quillview/devices/host/RunError.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Label.h>
#include <quillview/editor/Editor.h>
#include <quillview/editor/Memo.h>
#include <quillview/objects/Collection.h>
#include <quillview/objects/ResourceFile.h>
#include <quillview/views/ScrollBar.h>
#include <quillview/views/ViewRegistration.h>

#include <algorithm>
#include <cstring>

namespace qv {

const std::array<SamplePart, 5> SampleParts = {{
    {1, 1036, "Government standard issue\r\nand certified by FAA for\r\ninternational use."},
    {2035, 33, "Warbling mini version with\r\nmodified mechanisms for\r\nhandling streamliners."},
    {2034, 13, "Hybrid version."},
    {2, -123,
     "Catalytic version for\r\nmeeting stricter emission\r\nstandards in industrial areas."},
    {45, 8567, "Prototype for new model."},
}};

PartRecord makePartRecord(int32_t part, int32_t quantity, std::string_view description) {
  // Zero-filled, so the bytes after a short description are always the same.
  PartRecord record{};
  const size_t length = std::min<size_t>(description.size(), PartDescriptionSize);
  writeLittleInt32(record.data(), part);
  writeLittleInt32(record.data() + PartQuantityOffset, quantity);
  // Low byte first: a full description of 512 bytes, 0x0200, is stored as 00 02.
  record[PartDescriptionLengthOffset] = static_cast<uint8_t>(length & 0xFF);
  record[PartDescriptionLengthOffset + 1] = static_cast<uint8_t>(length >> 8);
  std::memcpy(record.data() + PartDescriptionOffset, description.data(), length);
  return record;
}

std::string partDescription(const void* record) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  const size_t length =
      bytes[PartDescriptionLengthOffset] | (bytes[PartDescriptionLengthOffset + 1] << 8);
  // Cutting the length to 512 keeps the copy inside the record, whatever the field says: the text
  // starts at byte 10, and 10 + 512 is the record's 522 bytes.
  return std::string(reinterpret_cast<const char*>(bytes + PartDescriptionOffset),
                     std::min<size_t>(length, PartDescriptionSize));
}

// Number, quantity and memo are added in the order of the record's fields; keep them so, as
// writePartsFile() passes a PartRecord straight through the form. Each label needs its control,
// and the memo its scroll bar, to exist first.
DataForm* makePartsForm() {
  auto* form = new DataForm(Rect(1, 1, 37, 18), "Parts");
  form->keyWidth = 8;
  auto* part = new NumberInputLine(Rect(11, 2, 19, 3), 6, 0, 9999);
  form->addSubview(part);
  form->addSubview(new Label(Rect(1, 2, 9, 3), "~P~art", part));
  // Six characters are just enough for the lowest value, "-99999".
  auto* quantity = new NumberInputLine(Rect(11, 4, 19, 5), 6, -99999, 99999);
  form->addSubview(quantity);
  form->addSubview(new Label(Rect(1, 4, 7, 5), "~Q~ty", quantity));
  auto* bar = new ScrollBar(Rect(32, 7, 33, 13));
  form->addSubview(bar);
  auto* memo = new Memo(Rect(2, 7, 32, 13), nullptr, bar, nullptr, PartDescriptionSize);
  form->addSubview(memo);
  form->addSubview(new Label(Rect(1, 6, 13, 7), "~D~escription", memo));
  form->addSubview(new Button(Rect(8, 14, 20, 16), "~S~ave", SaveFormCmd, IsDefault));
  form->addSubview(new Button(Rect(22, 14, 34, 16), "Cancel", CancelCmd, 0));
  form->selectNextSubview(false);
  return form;
}

RecordCollection* makePartsCollection() {
  auto* records = new RecordCollection(15, 5, PartRecordSize, IntegerKey);
  // This makes DataForm::saveForm() refuse a part number that another record holds.
  records->duplicates = false;
  return records;
}

PartsStream::PartsStream(const std::string& name) : BufferedFileStream(PartsStreamBufferSize) {
  // Opened in the body, where this class's error() is already in force; a failure raised inside
  // the base constructor would not reach the override.
  open(name, ReplaceFile);
}

std::string partsErrorLine(int16_t status, int16_t info) {
  return "Stream error: " + std::to_string(status) + " (" + std::to_string(info) + ")\n";
}

void PartsStream::error(int16_t code, int16_t info) {
  // The base goes first because the report below prints the status and errorInfo fields, not the
  // arguments.
  BufferedFileStream::error(code, info);
  abandon();
  printText(partsErrorLine(status, errorInfo));
  haltProgram(1);
}

void writePartsFile(const std::string& fileName) {
  std::array<PartRecord, SampleParts.size()> samples{};
  for (size_t i = 0; i < SampleParts.size(); ++i) {
    samples[i] = makePartRecord(SampleParts[i].part, SampleParts[i].quantity, "");
  }
  // The descriptions join their records at start-up, as the built-in data has none.
  for (size_t i = 0; i < SampleParts.size(); ++i) {
    // Only the description part of this scratch record is used: bytes 8 to 521 are copied, and the
    // sample's number and quantity in bytes 0 to 7 stay.
    const PartRecord filled = makePartRecord(0, 0, SampleParts[i].description);
    std::copy(filled.begin() + PartDescriptionLengthOffset, filled.end(),
              samples[i].begin() + PartDescriptionLengthOffset);
  }

  printText("Creating " + fileName + "\n");
  startDeviceLayer();
  registerCollections();
  registerViews();
  registerDialogs();
  registerFormTypes();
  registerEditorTypes();

  auto* resources = new ResourceFile(new PartsStream(fileName));
  DataForm* form = makePartsForm();
  resources->put(form, FormDialogKey);

  RecordCollection* records = makePartsCollection();
  for (const PartRecord& sample : samples) {
    void* record = records->newRecord();
    if (record == nullptr) {
      runError(HeapOverflowError);
    }
    form->importData(sample);
    form->exportData(std::span(static_cast<uint8_t*>(record), records->itemSize));
    // The collection sorts by part number, so the samples end up as 1, 2, 45, 2034, 2035.
    records->insert(record);
  }
  resources->put(records, FormDataKey);

  form->destroy();
  records->destroy();
  resources->destroy();
}

} // namespace qv
