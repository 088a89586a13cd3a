/*
 * Stores one field's values column by column for the record table. The storage kind, chosen from
 * the field type, decides which one typed vector gets a slot per row, and a separate bit vector
 * marks the nulls. A text cell is an 8-byte word that either holds up to 7 bytes itself or
 * addresses a length-prefixed copy in byte chunks. Rows are added with PushNull and then set;
 * overwriting a text leaves its old bytes behind as garbage, which SetString reclaims by
 * rebuilding the chunks once there is enough of it.
 */
#include "util/RecordColumn.h"

#include <bit>
#include <cstring>

namespace vintrel {

namespace {

// The inline form copies the text into the low bytes of the 64-bit cell, and GetString reads them
// back from the cell's address, which puts those bytes first in memory only on a little-endian
// machine.
static_assert(std::endian::native == std::endian::little,
              "short texts are kept inside the cell in little-endian byte order");

// Bit 63 marks an inline cell, and bits 56-58 of an inline cell hold its length 0..7; a chunk cell
// keeps bit 63 clear because chunk numbers stay below 2^31.
constexpr std::uint64_t kInlineFlag = 1ULL << 63;
constexpr std::size_t kInlineMax = 7;
constexpr std::uint32_t kChunkSize = 1U << 20;      // 1 MiB per shared chunk
constexpr std::uint32_t kOwnChunkFrom = 1U << 18;   // texts from 256 KiB get a chunk of their own
constexpr std::uint64_t kCompactFrom = 8ULL << 20;  // compact when 8 MiB of replaced texts pile up

// Example "abc": bytes 0-2 hold 'a','b','c', bits 56-57 hold 3 and bit 63 holds the flag. Byte 7
// carries only the length and the flag, so 7 is the longest text that fits; callers pass at most
// kInlineMax bytes.
std::uint64_t InlineCell(std::string_view v) {
  std::uint64_t cell = 0;
  std::memcpy(&cell, v.data(), v.size());
  return cell | kInlineFlag | (static_cast<std::uint64_t>(v.size()) << 56);
}

// Size of the base-128 length prefix: 127 takes 1 byte, while 128 and 300 take 2.
std::size_t VarIntSize(std::uint64_t n) {
  std::size_t s = 1;
  while (n >= 0x80) {
    n >>= 7;
    ++s;
  }
  return s;
}

// The text of a cell that points into a chunk (chunk number in the high half, offset in the low
// half): its length as a base-128 number, low bits first, then its bytes.
std::string_view StoredText(const char* chunkData, std::uint64_t cell) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(chunkData) + (cell & 0xFFFFFFFFU);
  std::uint64_t len = 0;
  int shift = 0;
  while (*p & 0x80) {
    len |= static_cast<std::uint64_t>(*p & 0x7F) << shift;
    shift += 7;
    ++p;
  }
  len |= static_cast<std::uint64_t>(*p) << shift;
  ++p;
  return {reinterpret_cast<const char*>(p), static_cast<std::size_t>(len)};
}

}  // namespace

// Integer and auto-increment fields share int storage; every type not listed here falls to text
// storage.
TRecordColumn::TRecordColumn(TFieldType type) : FType(type) {
  switch (type) {
    case ftInteger:
    case ftAutoInc:
      FStorage = stInt;
      break;
    case ftFloat:
      FStorage = stFloat;
      break;
    case ftBoolean:
      FStorage = stBool;
      break;
    default:
      FStorage = stText;
      break;
  }
}

void TRecordColumn::Clear() {
  FCount = 0;
  FNullBits = {};
  FInts = {};
  FFloats = {};
  FBools = {};
  FTextCells = {};
  FChunks.clear();
  FFillChunk = -1;
  FTextBytes = 0;
  FGarbageBytes = 0;
}

// One null word per 64 rows, rounded up: 100 rows reserve 2 words. Only the column's own storage
// vector is reserved.
void TRecordColumn::Reserve(std::uint32_t rows) {
  FNullBits.reserve((rows + 63) / 64);
  switch (FStorage) {
    case stInt:
      FInts.reserve(rows);
      break;
    case stFloat:
      FFloats.reserve(rows);
      break;
    case stBool:
      FBools.reserve(rows);
      break;
    case stText:
      FTextCells.reserve(rows);
      break;
  }
}

// A new null word is appended whenever FCount is a multiple of 64, so row 64 opens the second word
// at bit 0. The value slot gets a placeholder; for text this is an empty inline cell, which
// ReleaseText skips.
void TRecordColumn::PushNull() {
  if ((FCount & 63) == 0) FNullBits.push_back(0);
  FNullBits.back() |= 1ULL << (FCount & 63);
  switch (FStorage) {
    case stInt:
      FInts.push_back(0);
      break;
    case stFloat:
      FFloats.push_back(0.0);
      break;
    case stBool:
      FBools.push_back(0);
      break;
    case stText:
      FTextCells.push_back(kInlineFlag);
      break;
  }
  ++FCount;
}

void TRecordColumn::SetNullBit(std::uint32_t row, bool isNull) {
  const std::uint64_t bit = 1ULL << (row & 63);
  if (isNull)
    FNullBits[row >> 6] |= bit;
  else
    FNullBits[row >> 6] &= ~bit;
}

// An inline text is a view into the cell inside FTextCells, so it ends when that vector grows or
// the cell is rewritten. The "& 7" drops the flag, which the shift moves to bit 7. A null cell
// reads as empty.
std::string_view TRecordColumn::GetString(std::uint32_t row) const {
  const std::uint64_t& cell = FTextCells[row];
  if (cell & kInlineFlag) {
    return {reinterpret_cast<const char*>(&cell), static_cast<std::size_t>((cell >> 56) & 7)};
  }
  return StoredText(FChunks[cell >> 32].Data.get(), cell);
}

// Only text cells hold stored bytes to release; the other kinds keep their old value under the
// null bit.
void TRecordColumn::SetNull(std::uint32_t row) {
  if (FStorage == stText) {
    ReleaseText(row);
    FTextCells[row] = kInlineFlag;
  }
  SetNullBit(row, true);
}

// The row must be below Count() and the setter must match the column's storage, because only that
// vector has a slot per row.
void TRecordColumn::SetInteger(std::uint32_t row, std::int32_t value) {
  FInts[row] = value;
  SetNullBit(row, false);
}

void TRecordColumn::SetFloat(std::uint32_t row, double value) {
  FFloats[row] = value;
  SetNullBit(row, false);
}

void TRecordColumn::SetBoolean(std::uint32_t row, bool value) {
  FBools[row] = value ? 1 : 0;
  SetNullBit(row, false);
}

// Garbage counts the prefix too: a 300-byte text adds 302 bytes. Nothing is freed here; the bytes
// stay in their chunk until CompactTexts.
void TRecordColumn::ReleaseText(std::uint32_t row) {
  const std::uint64_t cell = FTextCells[row];
  if (cell & kInlineFlag) return;
  const std::size_t len = GetString(row).size();
  const std::uint64_t bytes = len + VarIntSize(len);
  FTextBytes -= bytes;
  FGarbageBytes += bytes;
}

// The release comes first, while the old cell can still be read. Compaction needs more than 8 MiB
// of garbage and more garbage than live bytes: with 20 MiB live it waits for over 20 MiB of
// garbage. It moves every stored text, so earlier views from GetString end.
void TRecordColumn::SetString(std::uint32_t row, std::string_view value) {
  ReleaseText(row);
  SetNullBit(row, false);
  if (value.size() <= kInlineMax) {
    FTextCells[row] = InlineCell(value);
  } else {
    FTextCells[row] = StoreText(value);
  }
  if (FGarbageBytes > kCompactFrom && FGarbageBytes > FTextBytes) CompactTexts();
}

// A text needing 256 KiB or more gets an exactly sized chunk of its own and leaves FFillChunk
// alone. A smaller one is appended to the fill chunk; when the rest of that chunk is too small, a
// new 1 MiB chunk takes over and the old rest stays unused.
std::uint64_t TRecordColumn::StoreText(std::string_view value) {
  const std::size_t need = value.size() + VarIntSize(value.size());
  if (need > 0xFFFFFFFFULL) throw ERecordTableError("Text value too large");
  std::size_t chunkNo;
  if (need >= kOwnChunkFrom) {
    TChunk c;
    c.Data = std::make_unique<char[]>(need);
    c.Size = static_cast<std::uint32_t>(need);
    FChunks.push_back(std::move(c));
    chunkNo = FChunks.size() - 1;
  } else {
    if (FFillChunk < 0 || FChunks[FFillChunk].Size - FChunks[FFillChunk].Used < need) {
      TChunk c;
      c.Data = std::make_unique<char[]>(kChunkSize);
      c.Size = kChunkSize;
      FChunks.push_back(std::move(c));
      FFillChunk = static_cast<std::int64_t>(FChunks.size() - 1);
    }
    chunkNo = static_cast<std::size_t>(FFillChunk);
  }
  // Chunk numbers go into the high half of the cell, so keeping them below 2^31 keeps the inline
  // flag bit clear.
  if (chunkNo >= (1ULL << 31)) throw ERecordTableError("Text store full");
  TChunk& chunk = FChunks[chunkNo];
  const std::uint32_t offset = chunk.Used;
  unsigned char* p = reinterpret_cast<unsigned char*>(chunk.Data.get()) + offset;
  std::uint64_t n = value.size();
  // Writes 7 bits per byte, low bits first, with the high bit set on every byte but the last: 300
  // is written as 0xAC 0x02.
  while (n >= 0x80) {
    *p++ = static_cast<unsigned char>(n | 0x80);
    n >>= 7;
  }
  *p++ = static_cast<unsigned char>(n);
  std::memcpy(p, value.data(), value.size());
  chunk.Used += static_cast<std::uint32_t>(need);
  FTextBytes += need;
  return (static_cast<std::uint64_t>(chunkNo) << 32) | offset;
}

// The old chunks are moved aside but stay alive until the function returns, so each live text is
// read from them while StoreText copies it into fresh chunks. The counters restart at zero, and
// StoreText counts only the live bytes again.
void TRecordColumn::CompactTexts() {
  std::vector<TChunk> old;
  old.swap(FChunks);
  FFillChunk = -1;
  FTextBytes = 0;
  FGarbageBytes = 0;
  for (std::uint32_t row = 0; row < FCount; ++row) {
    const std::uint64_t cell = FTextCells[row];
    if (cell & kInlineFlag) continue;
    // Read the text from the old chunk, then store it in the new ones.
    FTextCells[row] = StoreText(StoredText(old[cell >> 32].Data.get(), cell));
  }
}

// Adds each chunk's full Size, not its Used part, so unfilled chunk space is counted too.
std::size_t TRecordColumn::MemoryBytes() const {
  std::size_t bytes = FNullBits.capacity() * sizeof(std::uint64_t) + FInts.capacity() * sizeof(std::int32_t) +
                      FFloats.capacity() * sizeof(double) + FBools.capacity() +
                      FTextCells.capacity() * sizeof(std::uint64_t) + FChunks.capacity() * sizeof(TChunk);
  for (const TChunk& c : FChunks) bytes += c.Size;
  return bytes;
}

}  // namespace vintrel
