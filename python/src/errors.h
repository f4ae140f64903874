// The failures the module raises as exceptions of its own. They are thrown as
// C++ exceptions wherever they arise (often with a root's lock held) and
// turned into the Python classes of kymconvert._types only when they have
// left every lock behind, by the translator that bindErrors registers.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <pybind11/pybind11.h>

// What a Python object refers to is gone: its record was removed, its root closed.
class goneError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The reader refused a definition file.
class readError : public std::runtime_error {
  public:
    readError(const std::string& message, int32_t status, std::string report)
        : std::runtime_error(message), status(status), report(std::move(report)) {}

    int32_t status;                  // the reader's status
    std::string report;              // what the reader printed
    std::optional<int> sectionType;  // type of the refused section, when known
    std::optional<int> sectionIndex; // its place among the file's sections
    std::optional<int64_t> offset;   // byte of the file where the problem lies
};

// dbWrite failed, or its output could not be completed.
class writeError : public std::runtime_error {
  public:
    writeError(const std::string& message, std::string report)
        : std::runtime_error(message), report(std::move(report)) {}

    std::string report; // what the writer printed
};

// The status's name from the library's table ("S_sdr_outOfBounds"), or "".
std::string statusName(int32_t status);

// "S_dbStatic_recExists" or "status <n>": a status as a message names it.
std::string statusText(int32_t status);

// Registers the translator of the exceptions above.
void bindErrors(pybind11::module_& module);
