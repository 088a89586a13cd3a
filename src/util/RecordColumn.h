#pragma once
// Column storage of the record table: one typed vector per field, a null bit per cell, and
// for text fields an 8-byte cell per row that either holds a short text itself or points
// into a chunked byte store owned by the column.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "util/RecordTypes.h"

namespace vintrel {

class TRecordColumn {
 public:
  explicit TRecordColumn(TFieldType type);

  TFieldType DataType() const { return FType; }
  std::uint32_t Count() const { return FCount; }

  /// Drops every cell and the text store.
  void Clear();
  /// Adds one null cell at the end.
  void PushNull();
  void Reserve(std::uint32_t rows);

  bool IsNull(std::uint32_t row) const { return (FNullBits[row >> 6] >> (row & 63)) & 1U; }
  std::int32_t GetInteger(std::uint32_t row) const { return FInts[row]; }
  double GetFloat(std::uint32_t row) const { return FFloats[row]; }
  bool GetBoolean(std::uint32_t row) const { return FBools[row] != 0; }
  /// The text of a text cell; valid until the column is changed.
  std::string_view GetString(std::uint32_t row) const;

  void SetNull(std::uint32_t row);
  void SetInteger(std::uint32_t row, std::int32_t value);
  void SetFloat(std::uint32_t row, double value);
  void SetBoolean(std::uint32_t row, bool value);
  void SetString(std::uint32_t row, std::string_view value);

  /// Bytes held by this column (vectors at capacity plus the text store).
  std::size_t MemoryBytes() const;

 private:
  enum TStorage { stInt, stFloat, stBool, stText };

  struct TChunk {
    std::unique_ptr<char[]> Data;
    std::uint32_t Size = 0;
    std::uint32_t Used = 0;
  };

  void SetNullBit(std::uint32_t row, bool isNull);
  /// Forgets the stored text of a cell (counts its bytes as garbage).
  void ReleaseText(std::uint32_t row);
  std::uint64_t StoreText(std::string_view value);
  void CompactTexts();

  TFieldType FType;
  TStorage FStorage;
  std::uint32_t FCount = 0;
  std::vector<std::uint64_t> FNullBits;
  std::vector<std::int32_t> FInts;
  std::vector<double> FFloats;
  std::vector<std::uint8_t> FBools;
  std::vector<std::uint64_t> FTextCells;
  std::vector<TChunk> FChunks;
  std::int64_t FFillChunk = -1;     // the shared chunk being filled, -1 for none
  std::uint64_t FTextBytes = 0;     // bytes of live out-of-line texts (with length prefix)
  std::uint64_t FGarbageBytes = 0;  // bytes of replaced texts still in the store
};

}  // namespace vintrel
