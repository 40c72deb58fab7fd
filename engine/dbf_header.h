// The header of a dBASE III PLUS table file: its layout, reading it from
// untrusted bytes with full validation, and writing it.
//
// Layout (integers little-endian):
//
//   OFFSET SIZE DESCRIPTION
//   0      1    version: 0x03 (dBASE III PLUS without memo fields)
//   1      3    date of last update: year - 1900, month, day
//   4      4    number of records
//   8      2    header length: 32 + 32 * fields + 1 (the terminator), or more
//   10     2    record length: 1 (deletion flag) + the sum of the field widths
//   12     20   reserved, zero
//   32     32*n field descriptors, one per field:
//                 0   11  name, upper-case ASCII, NUL-padded
//                 11  1   type 'C', 'N', 'D' or 'L'
//                 12  4   reserved (zero)
//                 16  1   width in bytes
//                 17  1   decimals (N only)
//                 18  14  reserved (zero)
//   32+32n 1    0x0D, ending the descriptors
//
// Records start at the header length, one after another, record length bytes
// each: byte 0 is the deletion flag (' ' live, '*' deleted), then the fields in
// descriptor order. After the last record stands the end-of-file mark 0x1A.
//
// Field contents: C blank-padded text; N ASCII digits right-aligned with the
// field's decimals (all blanks reads as 0); D CCYYMMDD (eight blanks = no
// date); L one of "TtYyFfNn?" or blank.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/field_desc.h"

namespace engine {

constexpr uint8_t kDbfVersion = 0x03;
constexpr int kDbfPrefixSize = 32;
constexpr int kDbfDescriptorSize = 32;
constexpr uint8_t kDbfTerminator = 0x0D;
constexpr uint8_t kDbfEofMark = 0x1A;
constexpr int kDbfMaxFields = 128;
constexpr int kDbfNameLength = 10;
constexpr int kDbfCountOffset = 4;
constexpr int kDbfDateOffset = 1;
// The "incomplete transaction" byte of the header (reserved, 0, in a table at
// rest): 1 while a group of appends is open (append_group.h).
constexpr int kDbfGroupFlagOffset = 14;
constexpr char kDbfLive = ' ';
constexpr char kDbfDeleted = '*';

struct DbfHeader {
  int year = 0, month = 0, day = 0;  // last update
  uint32_t record_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  std::vector<FieldDesc> fields;
  // Read from a file: the bytes after the last record the count allows for,
  // the end-of-file mark included (0 or 1 in a sound file).
  uint64_t trailing_bytes = 0;
};

// Reads and validates a header. `head` holds the first bytes of the file (at
// least the whole header when the file is sound), `file_size` its length.
// Returns an empty string, or what is wrong with the file. A file shorter
// than its record count needs is wrong; a longer one is not refused here
// (see trailing_bytes).
std::string dbf_parse_header(std::span<const uint8_t> head, uint64_t file_size, DbfHeader* out);

// Checks a list of fields for a new table (names, types, widths) and lays
// them out (offsets, record length). Returns an empty string or the fault.
std::string dbf_layout_fields(std::vector<FieldDesc>* fields, uint16_t* record_length);

// The header bytes of `header` (exactly header_length bytes, terminator
// included).
std::vector<uint8_t> dbf_encode_header(const DbfHeader& header);

// The little-endian bytes of a record count and of a last-update date, as
// they are patched into the header.
std::array<uint8_t, 4> dbf_count_bytes(uint32_t count);
std::array<uint8_t, 3> dbf_date_bytes(int year, int month, int day);

}  // namespace engine
