#pragma once

// What one UpdateRecord carries: the record's first 22 bytes, random filler
// after its meaningful bytes (so a data record's own checksum is never
// sent), all scrambled with the mask agreed for this update.

#include <array>
#include <cstdint>
#include <functional>

#include "firmware/firmware_image.h"

inline constexpr int kPayloadSize = 22;
using Payload = std::array<std::uint8_t, kPayloadSize>;
using PayloadMask = std::array<std::uint8_t, kPayloadSize>;

// A fresh pseudo-random byte from 0 to 254 on every call.
using RandomByte = std::function<std::uint8_t()>;

// The default source, seeded from the system once per source.
RandomByte MakeRandomByteSource();

Payload BuildPayload(const Record& record, const PayloadMask& mask, const RandomByte& random);
