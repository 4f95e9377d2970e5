// The parts database of formgen: the 522-byte parts record, the five sample
// parts, the "Parts" form that edits such a record, and the whole run that
// writes form and records into "PARTS.QVF". The record layout is fixed: part
// number (signed 32 bits, the key), quantity (signed 32 bits), description
// length (16 bits) and 512 bytes of description, all little-endian.
#pragma once

#include <quillview/objects/FileStream.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class DataForm;
class RecordCollection;

constexpr uint16_t PartRecordSize = 522;
constexpr uint16_t PartDescriptionSize = 512;
constexpr size_t PartQuantityOffset = 4;
constexpr size_t PartDescriptionLengthOffset = 8;
constexpr size_t PartDescriptionOffset = 10;

inline constexpr std::string_view PartsFileName = "PARTS.QVF";
inline constexpr std::string_view FormDialogKey = "FormDialog";
inline constexpr std::string_view FormDataKey = "FormData";
constexpr uint16_t PartsStreamBufferSize = 1024;

using PartRecord = std::array<uint8_t, PartRecordSize>;

struct SamplePart {
  int32_t part;
  int32_t quantity;
  std::string_view description; // lines joined by carriage return and line feed
};

// The samples in their built-in order (not key order).
extern const std::array<SamplePart, 5> SampleParts;

// A record holding `part`, `quantity` and `description` (cut to 512 bytes).
PartRecord makePartRecord(int32_t part, int32_t quantity, std::string_view description);
// The description of a record: its length field, held within 512 bytes.
std::string partDescription(const void* record);

// The "Parts" form with its controls, focus on the part number.
DataForm* makePartsForm();
// An empty collection for parts records: limit 15, step 5, 522-byte records, an
// integer key, no duplicates.
RecordCollection* makePartsCollection();

// formgen's stream: a new file that replaces the old one once wholly written. Its
// first error drops the new file (the old one stays), prints
// "Stream error: <status> (<info>)" and ends the program with exit code 1.
class PartsStream : public BufferedFileStream {
public:
  // Writes a new `name`; a failed create reaches `error`.
  explicit PartsStream(const std::string& name);
  void error(int16_t code, int16_t info) override;
};

// The report line of PartsStream, line end included.
std::string partsErrorLine(int16_t status, int16_t info);

// The whole run of formgen on `fileName`: announce, register, write the form and
// the sample records, close. Stream failures end the program.
void writePartsFile(const std::string& fileName);

} // namespace qv
