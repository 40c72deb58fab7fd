// Reading, validating and writing the table header (layout in dbf_header.h).
#include "engine/dbf_header.h"

#include <cctype>
#include <set>

namespace engine {
namespace {

// Bytes 10 27 00 00 (hex) give 10000. Each byte is widened before its shift, as a high byte of
// 0x80 or more would reach an int's sign bit. The caller checks the bounds.
uint32_t get32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
uint16_t get16(std::span<const uint8_t> b, size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}

// Checks one field's type, width and decimals; empty when sound.
std::string check_field(const FieldDesc& f) {
  const std::string where = "field " + f.name;
  switch (f.type) {
    case 'C':
      if (f.width < 1 || f.width > 254) return where + " has a bad width";
      return {};
    case 'N':
      if (f.width < 1 || f.width > 20) return where + " has a bad width";
      // The -2 leaves room for the point and one digit before it: width 5 allows up to 3 decimals,
      // as in 9.999.
      if (f.decimals < 0 || f.decimals > 15 || (f.decimals > 0 && f.decimals > f.width - 2))
        return where + " has bad decimals";
      return {};
    case 'D':
      if (f.width != 8) return where + " has a bad width";
      return {};
    case 'L':
      if (f.width != 1) return where + " has a bad width";
      return {};
    default:
      return where + " has an unknown type";
  }
}

std::string check_name(const std::string& name) {
  if (name.empty() || name.size() > size_t(kDbfNameLength)) return "a field has a bad name";
  // Read as unsigned, bytes above 0x7F fail the upper bound instead of turning negative; blanks
  // and control characters fail the lower.
  for (unsigned char c : name)
    if (c <= ' ' || c > '~') return "a field has a bad name";
  return {};
}

}  // namespace

// Each check guards the reads after it, so their order matters. `*out` is assigned only when all
// have passed; on a fault the caller's header stays as it was.
std::string dbf_parse_header(std::span<const uint8_t> head, uint64_t file_size, DbfHeader* out) {
  if (file_size < uint64_t(kDbfPrefixSize) || head.size() < size_t(kDbfPrefixSize))
    return "file too short for a table header";
  if (head[0] != kDbfVersion) return "not a dBASE III table (version byte)";
  DbfHeader h;
  h.year = 1900 + head[1];
  h.month = head[2];
  h.day = head[3];
  h.record_count = get32(head, kDbfCountOffset);
  h.header_length = get16(head, 8);
  h.record_length = get16(head, 10);
  if (h.header_length < kDbfPrefixSize + kDbfDescriptorSize + 1)
    return "header length too small";
  if (h.header_length > file_size || h.header_length > head.size())
    return "header longer than the file";

  std::set<std::string> names;
  int offset = 1;  // the deletion flag comes first
  for (size_t pos = kDbfPrefixSize;; pos += kDbfDescriptorSize) {
    if (pos >= h.header_length) return "field descriptors overrun the header";
    if (head[pos] == kDbfTerminator) break;
    // The >= keeps a byte for the terminator after this descriptor. With header length 65 the
    // field at 32 passes (64 < 65), and position 64 must then hold the terminator, since 96 would
    // overrun.
    if (pos + kDbfDescriptorSize >= h.header_length) return "field descriptors overrun the header";
    if (h.fields.size() == size_t(kDbfMaxFields)) return "too many fields";
    auto d = head.subspan(pos, kDbfDescriptorSize);
    FieldDesc f;
    // Up to 11 bytes are taken, so a name with no NUL among them comes out 11 long and check_name
    // refuses it.
    for (int i = 0; i < 11 && d[i] != 0; ++i)
      f.name.push_back(char(std::toupper(d[i])));
    if (auto bad = check_name(f.name); !bad.empty()) return bad;
    if (!names.insert(f.name).second) return "field " + f.name + " appears twice";
    f.type = char(d[11]);
    f.width = d[16];
    f.decimals = f.type == 'N' ? d[17] : 0;
    if (auto bad = check_field(f); !bad.empty()) return bad;
    f.offset = offset;
    offset += f.width;
    h.fields.push_back(std::move(f));
  }
  if (h.fields.empty()) return "table has no fields";
  // Fields of widths 10 and 5 need a record length of 1 + 10 + 5 = 16.
  if (offset != h.record_length) return "record length disagrees with the fields";

  const uint64_t data = file_size - h.header_length;
  // Widened first, as the product can pass 32 bits. With a 65-byte header and 3 records of 16
  // bytes, a 114-byte file has 49 bytes of data, 48 needed and 1 trailing.
  const uint64_t needed = uint64_t(h.record_count) * h.record_length;
  if (data < needed) return "file shorter than its record count says (" +
                            std::to_string(h.record_count) + " records)";
  // Bytes after the last counted record (the end-of-file mark among them):
  // the opener decides what to make of more than the mark.
  h.trailing_bytes = data - needed;
  *out = std::move(h);
  return {};
}

// Works in place: on a fault the fields before it already have upper-case names and offsets, while
// `*record_length` is set only on success.
std::string dbf_layout_fields(std::vector<FieldDesc>* fields, uint16_t* record_length) {
  if (fields->empty()) return "table has no fields";
  if (fields->size() > size_t(kDbfMaxFields)) return "too many fields";
  std::set<std::string> names;
  int offset = 1;
  for (auto& f : *fields) {
    for (auto& c : f.name) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (auto bad = check_name(f.name); !bad.empty()) return bad;
    if (!names.insert(f.name).second) return "field " + f.name + " appears twice";
    if (f.type != 'N') f.decimals = 0;
    if (auto bad = check_field(f); !bad.empty()) return bad;
    f.offset = offset;
    offset += f.width;
  }
  if (offset > 0xFFFF) return "record too long";
  *record_length = uint16_t(offset);
  return {};
}

std::array<uint8_t, 4> dbf_count_bytes(uint32_t count) {
  return {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
}

std::array<uint8_t, 3> dbf_date_bytes(int year, int month, int day) {
  const int yy = year - 1900;
  // The year is held to one byte: 2024 gives 124, 1890 gives 0 and 2200 gives 255.
  return {uint8_t(yy < 0 ? 0 : yy > 255 ? 255 : yy), uint8_t(month), uint8_t(day)};
}

std::vector<uint8_t> dbf_encode_header(const DbfHeader& h) {
  // header_length must be at least 32 + 32 * fields + 1, as the writes below go by the field
  // count. Bytes not set here stay zero, the group flag among them.
  std::vector<uint8_t> b(h.header_length, 0);
  b[0] = kDbfVersion;
  auto date = dbf_date_bytes(h.year, h.month, h.day);
  std::copy(date.begin(), date.end(), b.begin() + kDbfDateOffset);
  auto count = dbf_count_bytes(h.record_count);
  std::copy(count.begin(), count.end(), b.begin() + kDbfCountOffset);
  b[8] = uint8_t(h.header_length);
  b[9] = uint8_t(h.header_length >> 8);
  b[10] = uint8_t(h.record_length);
  b[11] = uint8_t(h.record_length >> 8);
  size_t pos = kDbfPrefixSize;
  for (const auto& f : h.fields) {
    // The tenth character is the last one copied, so the name's eleventh byte stays NUL.
    for (size_t i = 0; i < f.name.size() && i < size_t(kDbfNameLength); ++i) b[pos + i] = uint8_t(f.name[i]);
    b[pos + 11] = uint8_t(f.type);
    b[pos + 16] = uint8_t(f.width);
    b[pos + 17] = uint8_t(f.decimals);
    pos += kDbfDescriptorSize;
  }
  b[pos] = kDbfTerminator;
  return b;
}

}  // namespace engine
