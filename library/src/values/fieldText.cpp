// Field values as text: dbGetFieldText, the cursor's text buffer and formatHex
// (formatReal has a file of its own).
//
// Every text lands in the cursor's text buffer of TEXT_BUFFER_SIZE bytes and
// is written with bounded copies or snprintf, so a value from a damaged file
// (a text without its NUL, a choice text longer than the buffer, a link name
// that fills its member) is cut, never read past its storage or written past
// the buffer.
#include "cvtNumbers.h"
#include "dbStaticLib.h"
#include "linkValue.h"
#include "values/fieldValue.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Formats into the text buffer (TEXT_BUFFER_SIZE bytes), cut to fit.
[[gnu::format(printf, 2, 3)]] void printText(char* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    (void)std::vsnprintf(buffer, TEXT_BUFFER_SIZE, format, arguments);
    va_end(arguments);
}

// Copies at most limit characters of text, stopping at its NUL, into buffer
// (TEXT_BUFFER_SIZE bytes), cut to fit with its terminator.
char* copyBounded(char* buffer, const char* text, size_t limit) {
    const size_t capacity = TEXT_BUFFER_SIZE - 1;
    const size_t bound = limit < capacity ? limit : capacity;
    const size_t length = strnlen(text, bound);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

// The characters of a text member up to its NUL or its width.
int memberLength(const uint8_t* link, linkText member) {
    return static_cast<int>(strnlen(linkTextOf(link, member), static_cast<size_t>(member.width)));
}

// A 16-bit member widened for "%d", an 8-bit one for "%u".
int shortOf(const uint8_t* link, linkNumber<int16_t> member) {
    return linkGet(link, member);
}
unsigned byteOf(const uint8_t* link, linkNumber<uint8_t> member) {
    return linkGet(link, member);
}

// Resets a PV_LINK flag outside 0..1 to 0 in the stored value; returns the flag.
int16_t pvFlag(uint8_t* link, linkNumber<int16_t> member) {
    const int16_t flag = linkGet(link, member);
    if (flag == 0 || flag == 1) {
        return flag;
    }
    linkSet(link, member, int16_t{0});
    return 0;
}

// "record.FELD" of a PV link; the field name is always four characters.
void writePvName(char* buffer, const uint8_t* link) {
    namespace pv = linkLayout::pv;
    printText(buffer, "%.*s.%4.4s", memberLength(link, pv::pvName), linkTextOf(link, pv::pvName),
              linkTextOf(link, pv::pvField));
}

// The text of an input or output link; false for a link type without one.
bool writeLinkText(char* buffer, uint8_t* link) {
    namespace layout = linkLayout;
    const auto text = [link](linkText member) {
        return std::pair{memberLength(link, member), linkTextOf(link, member)};
    };
    switch (linkGet(link, layout::type)) {
    case CONSTANT:
        formatReal(linkGet(link, layout::constant::value), buffer, DOUBLE_PRECISION);
        return true;
    case PV_LINK: {
        const int16_t processPassive = pvFlag(link, layout::pv::processPassive);
        const int16_t maximizeSeverity = pvFlag(link, layout::pv::maximizeSeverity);
        const auto [nameLength, name] = text(layout::pv::pvName);
        printText(buffer, "%.*s.%4.4s %s %s", nameLength, name,
                  linkTextOf(link, layout::pv::pvField), processPassive != 0 ? "PP" : "NPP",
                  maximizeSeverity != 0 ? "MS" : "NMS");
        return true;
    }
    case VME_IO: {
        namespace vme = layout::vme;
        const auto [parmLength, parm] = text(vme::parm);
        printText(buffer, "#C%d S%d @%.*s", shortOf(link, vme::card), shortOf(link, vme::signal),
                  parmLength, parm);
        return true;
    }
    case CAMAC_IO: {
        namespace camac = layout::camac;
        const auto [parmLength, parm] = text(camac::parameter);
        printText(buffer, "#B%d C%d N%d A%d F%d @%.*s", shortOf(link, camac::branch),
                  shortOf(link, camac::crate), shortOf(link, camac::station),
                  shortOf(link, camac::subaddress), shortOf(link, camac::function), parmLength,
                  parm);
        return true;
    }
    case AB_IO: {
        namespace ab = layout::ab;
        const auto [parmLength, parm] = text(ab::parm);
        printText(buffer, "#L%d A%d C%d S%d F%d @%.*s", shortOf(link, ab::link),
                  shortOf(link, ab::adapter), shortOf(link, ab::card), shortOf(link, ab::signal),
                  shortOf(link, ab::plc_flag), parmLength, parm);
        return true;
    }
    case GPIB_IO: {
        namespace gpib = layout::gpib;
        const auto [parmLength, parm] = text(gpib::parm);
        printText(buffer, "#L%d A%d @%.*s", shortOf(link, gpib::link), shortOf(link, gpib::addr),
                  parmLength, parm);
        return true;
    }
    case BITBUS_IO: {
        namespace bitbus = layout::bitbus;
        const auto [parmLength, parm] = text(bitbus::parm);
        printText(buffer, "#L%u N%u P%u S%u @%.*s", byteOf(link, bitbus::link),
                  byteOf(link, bitbus::node), byteOf(link, bitbus::port),
                  byteOf(link, bitbus::signal), parmLength, parm);
        return true;
    }
    case INST_IO: {
        const auto [parmLength, parm] = text(layout::inst::parm);
        printText(buffer, "@%.*s", parmLength, parm);
        return true;
    }
    case BBGPIB_IO: {
        namespace bbgpib = layout::bbgpib;
        const auto [parmLength, parm] = text(bbgpib::parm);
        printText(buffer, "#L%u B%u G%u @%.*s", byteOf(link, bbgpib::link),
                  byteOf(link, bbgpib::bbaddr), byteOf(link, bbgpib::gpibaddr), parmLength, parm);
        return true;
    }
    case RF_IO: {
        namespace rf = layout::rf;
        printText(buffer, "#R%d M%d D%d E%d", shortOf(link, rf::cryo), shortOf(link, rf::micro),
                  shortOf(link, rf::dataset), shortOf(link, rf::element));
        return true;
    }
    case VXI_IO: {
        namespace vxi = layout::vxi;
        const auto [parmLength, parm] = text(vxi::parm);
        if (linkGet(link, vxi::addressing) == 0) {
            printText(buffer, "#V%d C%d S%d @%.*s", shortOf(link, vxi::frame),
                      shortOf(link, vxi::slot), shortOf(link, vxi::signal), parmLength, parm);
        } else {
            printText(buffer, "#V%d S%d @%.*s", shortOf(link, vxi::la), shortOf(link, vxi::signal),
                      parmLength, parm);
        }
        return true;
    }
    default:
        return false; // DB_LINK, CA_LINK, the unnamed codes and codes above VXI_IO
    }
}

// The text of a forward link: constants and PV links only.
bool writeForwardLinkText(char* buffer, const uint8_t* link) {
    switch (linkGet(link, linkLayout::type)) {
    case CONSTANT:
        formatReal(linkGet(link, linkLayout::constant::value), buffer, DOUBLE_PRECISION);
        return true;
    case PV_LINK:
        writePvName(buffer, link);
        return true;
    default:
        return false;
    }
}

// An integer field's value: hexadecimal of its 32-bit widening, or decimal.
void writeInteger(char* buffer, const fldDes* field, const uint8_t* value) {
    const bool inHex = (field->hexBase & 0xff) != 0;
    switch (field->fieldType) {
    case DBF_CHAR: {
        const auto held = dbReadValue<int8_t>(value);
        inHex ? formatHex(static_cast<uint32_t>(int32_t{held}), buffer)
              : cvtCharToString(held, buffer);
        break;
    }
    case DBF_UCHAR: {
        const auto held = dbReadValue<uint8_t>(value);
        inHex ? formatHex(held, buffer) : cvtUcharToString(held, buffer);
        break;
    }
    case DBF_SHORT: {
        const auto held = dbReadValue<int16_t>(value);
        inHex ? formatHex(static_cast<uint32_t>(int32_t{held}), buffer)
              : cvtShortToString(held, buffer);
        break;
    }
    case DBF_USHORT:
    case DBF_ENUM: {
        const auto held = dbReadValue<uint16_t>(value);
        inHex ? formatHex(held, buffer) : cvtUshortToString(held, buffer);
        break;
    }
    case DBF_LONG: {
        const auto held = dbReadValue<int32_t>(value);
        inHex ? formatHex(static_cast<uint32_t>(held), buffer) : cvtLongToString(held, buffer);
        break;
    }
    default: {
        const auto held = dbReadValue<uint32_t>(value);
        inHex ? formatHex(held, buffer) : cvtUlongToString(held, buffer);
        break;
    }
    }
}

// The choice text of a menu field's value, or null.
const char* menuText(const dbCursor* cursor) {
    return dbMenuChoice(dbFieldMenu(cursor), dbReadValue<int16_t>(cursor->fieldData));
}

// The device choice text of a device field's value, or null.
const char* deviceText(const dbCursor* cursor) {
    const devMenu* devices = dbRecordTypeDevices(cursor);
    const int16_t index = dbReadValue<int16_t>(cursor->fieldData);
    if (devices == nullptr || index < 0 || static_cast<uint32_t>(index) >= devices->count ||
        static_cast<size_t>(index) >= devices->texts.size()) {
        return nullptr;
    }
    return devices->texts[index];
}

} // namespace

// ---- The text operations ----

char* getTextBuffer(dbCursor* cursor) {
    if (!cursor->textBuffer) {
        // Zeroed; exhaustion ends the program as every allocation of the library does.
        cursor->textBuffer = std::make_unique<char[]>(TEXT_BUFFER_SIZE);
    }
    return cursor->textBuffer.get();
}

const char* dbGetFieldText(dbCursor* cursor) {
    char* buffer = getTextBuffer(cursor);
    buffer[0] = '\0';
    const fldDes* field = cursor->fldDes;
    if (field == nullptr) {
        return copyBounded(buffer, "fldDes not found", TEXT_BUFFER_SIZE);
    }
    uint8_t* value = cursor->fieldData;
    if (value == nullptr) {
        return copyBounded(buffer, "Field not found", TEXT_BUFFER_SIZE);
    }

    const char* text = nullptr; // a text of the model to copy
    switch (field->fieldType) {
    case DBF_STRING:
        // The value may fill its field without a NUL; it is read no further.
        return copyBounded(buffer, reinterpret_cast<const char*>(value),
                           static_cast<size_t>(field->size));
    case DBF_CHAR:
    case DBF_UCHAR:
    case DBF_SHORT:
    case DBF_USHORT:
    case DBF_LONG:
    case DBF_ULONG:
    case DBF_ENUM:
        writeInteger(buffer, field, value);
        return buffer;
    case DBF_FLOAT:
        formatReal(dbReadValue<float>(value), buffer, FLOAT_PRECISION);
        return buffer;
    case DBF_DOUBLE:
        formatReal(dbReadValue<double>(value), buffer, DOUBLE_PRECISION);
        return buffer;
    case DBF_MENU_GLOBAL:
    case DBF_MENU_CONVERT:
    case DBF_MENU_RECORD:
        text = menuText(cursor);
        break;
    case DBF_DEVICE:
        text = deviceText(cursor);
        break;
    case DBF_INLINK:
    case DBF_OUTLINK:
        if (writeLinkText(buffer, value)) {
            return buffer;
        }
        break;
    case DBF_FWDLINK:
        if (writeForwardLinkText(buffer, value)) {
            return buffer;
        }
        break;
    default:
        break; // DBF_NOACCESS and codes outside the table have no text
    }
    if (text == nullptr) {
        buffer[0] = '\0';
        return nullptr;
    }
    return copyBounded(buffer, text, TEXT_BUFFER_SIZE);
}

void formatHex(uint32_t value, char* destination) {
    static constexpr char digits[] = "0123456789abcdef";
    char* out = destination;
    *out++ = '0';
    *out++ = 'x';
    int shift = 28;
    while (shift > 0 && (value >> shift) == 0) {
        shift -= 4;
    }
    for (; shift >= 0; shift -= 4) {
        *out++ = digits[(value >> shift) & 0xf];
    }
    *out = '\0';
}
