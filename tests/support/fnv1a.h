// FNV-1a over 64 bits: the one hash with which tests pin a state bit for bit. Values are hashed
// as their own bytes, so callers hash records without padding or field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace support {

class Fnv1a {
 public:
  void Bytes(const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3ULL;
  }
  template <typename Plain>
    requires std::is_trivially_copyable_v<Plain>
  void Add(const Plain& value) {
    Bytes(&value, sizeof value);
  }
  template <typename Plain>
  void Add(const std::vector<Plain>& values) {
    Bytes(values.data(), values.size() * sizeof(Plain));
  }
  uint64_t Hash() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ULL;
};

}  // namespace support
