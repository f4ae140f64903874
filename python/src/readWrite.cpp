// Reading a definition file into a new root, writing a root, closing it.
//
// A root keeps the first sumPos bytes of the file it was read from: dbWrite
// copies them (every definition section and the summary) into each file it
// writes, and needs them as a stream, which here is a stream over memory.
#include "bindings.h"
#include "captureStream.h"
#include "dbFileWalk.h"
#include "toolIo.h"

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

struct fileCloser {
    void operator()(FILE* file) const { (void)std::fclose(file); }
};
using ownedFile = std::unique_ptr<FILE, fileCloser>;

// A read-only stream over size bytes at data; fmemopen wants a buffer even for none.
ownedFile openMemory(const void* data, size_t size) {
    static char nothing = 0;
    void* buffer = size == 0 ? &nothing : const_cast<void*>(data); // opened for reading only
    return ownedFile(fmemopen(buffer, size, "rb"));
}

// Up to `limit` bytes of the stream from its start (all of it for no limit).
std::vector<uint8_t> bytesFromStart(FILE* stream, std::optional<size_t> limit) {
    std::vector<uint8_t> bytes;
    if (std::fseek(stream, 0, SEEK_SET) != 0) {
        return bytes;
    }
    constexpr size_t piece = size_t{1} << 16;
    for (;;) {
        size_t want = piece;
        if (limit) {
            want = std::min(piece, *limit - bytes.size());
            if (want == 0) {
                break;
            }
        }
        const size_t done = bytes.size();
        bytes.resize(done + want);
        const size_t got = std::fread(bytes.data() + done, 1, want, stream);
        bytes.resize(done + got);
        if (got < want) {
            break;
        }
    }
    return bytes;
}

// The refusal of dbRead with its report; the diagnostic walk over the same
// bytes, which goes through the same checks, says where it lies.
readError refusal(int32_t status, std::string report, const std::vector<uint8_t>& bytes) {
    std::string message = report;
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    if (message.empty()) {
        message = "the reader refused the file: " + statusText(status);
    }
    readError error(message, status, std::move(report));
    dbFileWalk walk;
    (void)dbWalkFile(bytes.data(), bytes.size(), &walk);
    for (const dbFileProblem& problem : walk.problems) {
        if (!problem.refused) {
            continue;
        }
        error.offset = problem.fileOffset;
        if (problem.section >= 0 && static_cast<size_t>(problem.section) < walk.sections.size()) {
            error.sectionIndex = problem.section;
            error.sectionType = walk.sections[static_cast<size_t>(problem.section)].type;
        }
        break;
    }
    return error;
}

// What one read made: a root with its prefix, or the refusal.
struct readOutcome {
    ownedRoot root;
    std::vector<uint8_t> prefix;
    std::optional<readError> refused;
};

// Reads the stream into a new root; `whole` gives every byte of the file
// again for the diagnosis of a refusal.
template <typename wholeBytes> readOutcome readStream(FILE* stream, wholeBytes whole) {
    readOutcome outcome;
    outcome.root = newOwnedRoot();
    captureStream reports;
    int32_t status = 0;
    {
        const errStreamScope scope(reports.get());
        status = dbRead(outcome.root.get(), stream);
    }
    if (status != 0) {
        outcome.refused = refusal(status, reports.take(), whole());
        outcome.root.reset();
        return outcome;
    }
    outcome.prefix = bytesFromStart(stream, static_cast<size_t>(outcome.root->sumPos));
    return outcome;
}

std::shared_ptr<rootHandle> rootOf(readOutcome outcome) {
    if (outcome.refused) {
        throw *outcome.refused;
    }
    return std::make_shared<rootHandle>(std::move(outcome.root), std::move(outcome.prefix));
}

[[noreturn]] void raiseOsError(int number, const std::string& path) {
    errno = number;
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
    throw py::error_already_set();
}

std::shared_ptr<rootHandle> readPath(const std::filesystem::path& path) {
    readOutcome outcome;
    int openError = 0;
    {
        const py::gil_scoped_release release;
        const ownedFile file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            openError = errno;
        } else {
            outcome = readStream(file.get(), [&] { return bytesFromStart(file.get(), {}); });
        }
    }
    if (openError != 0) {
        raiseOsError(openError, path.string());
    }
    return rootOf(std::move(outcome));
}

std::shared_ptr<rootHandle> readBytes(const py::buffer& data) {
    const py::buffer_info view = data.request();
    const auto size = static_cast<size_t>(view.size * view.itemsize);
    readOutcome outcome;
    {
        const py::gil_scoped_release release;
        const ownedFile stream = openMemory(view.ptr, size);
        if (!stream) {
            throw std::bad_alloc();
        }
        const auto* first = static_cast<const uint8_t*>(view.ptr);
        outcome =
            readStream(stream.get(), [&] { return std::vector<uint8_t>(first, first + size); });
    }
    return rootOf(std::move(outcome));
}

// Writes the root to `out` with dbWrite; the writer's reports in `report`.
bool writeRoot(rootHandle::use& use, FILE* out, std::string& report) {
    const ownedFile old = openMemory(use.prefix().data(), use.prefix().size());
    if (!old) {
        throw std::bad_alloc();
    }
    captureStream reports;
    int32_t status = 0;
    {
        const errStreamScope scope(reports.get());
        status = dbWrite(use.root(), old.get(), out);
    }
    report = reports.take();
    return status == 0 && std::fflush(out) == 0;
}

[[noreturn]] void throwWriteError(const std::string& report, const std::string& what) {
    std::string message = report;
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    throw writeError(message.empty() ? what : message, report);
}

void writePath(rootHandle& handle, const std::filesystem::path& path) {
    rootHandle::use use(handle);
    std::string report;
    int openError = 0;
    bool written = false;
    {
        const py::gil_scoped_release release;
        ownedFile out(std::fopen(path.c_str(), "wb"));
        if (!out) {
            openError = errno;
        } else {
            written = writeRoot(use, out.get(), report);
            written = std::fclose(out.release()) == 0 && written;
            if (!written) {
                (void)std::remove(path.c_str()); // no half-written file stays behind
            }
        }
    }
    if (openError != 0) {
        raiseOsError(openError, path.string());
    }
    if (!written) {
        throwWriteError(report, "could not write " + path.string());
    }
}

std::string writeMemory(rootHandle& handle) {
    rootHandle::use use(handle);
    std::string report;
    std::string bytes;
    bool written = false;
    {
        const py::gil_scoped_release release;
        captureStream out;
        if (out.get() == nullptr) {
            throw std::bad_alloc();
        }
        written = writeRoot(use, out.get(), report);
        bytes = out.take();
    }
    if (!written) {
        throwWriteError(report, "could not write the definition file");
    }
    return bytes;
}

} // namespace

void bindReadWrite(py::module_& module, moduleClasses& classes) {
    module.def("read", &readPath, py::arg("path"),
               "Reads the binary definition file at `path` into a new root.\n\n"
               "Raises ReadError when the reader refuses the file, OSError when it "
               "cannot be opened. The interpreter's lock is released while reading.");
    module.def("read_bytes", &readBytes, py::arg("data"),
               "Reads a binary definition file held in `data` (bytes or any "
               "bytes-like object) into a new root.\n\n"
               "Raises ReadError when the reader refuses the bytes. The interpreter's "
               "lock is released while reading.");

    classes.root
        .def("write", &writePath, py::arg("path"),
             "Writes the root as a binary definition file at `path`: the definitions "
             "of the file it was read from, then its records as they are now.\n\n"
             "Raises WriteError when the writer fails (nothing is left at `path`), "
             "OSError when the file cannot be made.")
        .def(
            "to_bytes", [](rootHandle& handle) { return py::bytes(writeMemory(handle)); },
            "The binary definition file that write() would write, as bytes.")
        .def("close", &rootHandle::close,
             "Releases the root and everything in it now. Objects that refer into it "
             "raise GoneError from then on; closing again does nothing.")
        .def_property_readonly("closed", &rootHandle::closed, "Whether close() was called.")
        .def(
            "__enter__", [](const std::shared_ptr<rootHandle>& handle) { return handle; },
            "Returns the root itself; leaving the block closes it.")
        .def(
            "__exit__",
            [](rootHandle& handle, const py::object& /*type*/, const py::object& /*value*/,
               const py::object& /*traceback*/) { handle.close(); },
            py::arg("exc_type"), py::arg("exc_value"), py::arg("traceback"), "Closes the root.");
}
