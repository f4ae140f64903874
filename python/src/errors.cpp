/*
 * Turns the C++ exceptions of the bindings into Python exceptions whose classes live in
 * kymconvert._types. pybind11 runs the translator registered by bindErrors when a bound function
 * throws; the C++ type picks the Python class, and raiseTyped builds the instance and sets it as
 * the pending error. The status helpers put a status code into words.
 */
#include "errors.h"

#include "errSymbols.h"

namespace py = pybind11;

namespace {

// Raises an exception of class `name` of kymconvert._types, made from `arguments`.
void raiseTyped(const char* name, const py::tuple& arguments) {
    const py::object type = py::module_::import("kymconvert._types").attr(name);
    const py::object error = type(*arguments);
    PyErr_SetObject(type.ptr(), error.ptr());
}

template <typename T> py::object optionalObject(const std::optional<T>& value) {
    return value ? py::cast(*value) : py::none();
}

} // namespace

std::string statusName(int32_t status) {
    const char* name = errStatusName(status);
    // A std::string must not be built from null, so an unknown status becomes the empty string,
    // which callers test for.
    return name != nullptr ? std::string(name) : std::string();
}

std::string statusText(int32_t status) {
    const std::string name = statusName(status);
    // S_sdr_badMagic gives its name; 5, which is not in the table, gives "status 5".
    return name.empty() ? "status " + std::to_string(status) : name;
}

void bindErrors(py::module_& /*module*/) {
    // pybind11's translators take the exception by value.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    py::register_exception_translator([](std::exception_ptr pending) {
        // An exception of another type leaves this block uncaught, and pybind11 passes it to the
        // next translator.
        try {
            if (pending) {
                std::rethrow_exception(pending);
            }
        } catch (const goneError& error) {
            raiseTyped("GoneError", py::make_tuple(error.what()));
        } catch (const readError& error) {
            const std::string name = statusName(error.status);
            raiseTyped("ReadError", py::make_tuple(error.what(), error.status,
                                                   name.empty() ? py::none() : py::cast(name),
                                                   optionalObject(error.sectionType),
                                                   optionalObject(error.sectionIndex),
                                                   optionalObject(error.offset), error.report));
        } catch (const writeError& error) {
            raiseTyped("WriteError", py::make_tuple(error.what(), error.report));
        }
    });
}
