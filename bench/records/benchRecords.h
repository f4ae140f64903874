// The record type and the records the loading benchmarks write: one record
// type shaped like a small analog input (texts, choices, numbers and a link),
// 144 bytes a record.
#pragma once

#include "kymsdrBuilder.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace benchRecords {

constexpr int16_t recordSize = 144;    // bytes of data a record
constexpr int16_t recordTypeIndex = 1; // the record type's place in the file

// The definitions of a file of such records: the record type's name and
// description and its device choices.
kymsdr::fileBuilder definitions();

// One record's image: its name, and values that vary with serial.
kymsdr::byteVector recordImage(const std::string& name, int serial);

// Peak resident size of the process so far, in KiB (VmHWM); -1 when unknown.
long peakKiB();

// Seconds since start.
double secondsSince(std::chrono::steady_clock::time_point start);

} // namespace benchRecords
