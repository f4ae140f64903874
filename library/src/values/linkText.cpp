// Link texts into link values: the reverse of the link texts that
// dbGetFieldText writes.
//
// The text never chooses the kind of hardware link: it is read by the type the
// link already holds (a device choice or the link forms set that type). Only
// between a constant and a PV link does the text decide:
//
//   constant   a decimal number ("12.5", "-3", "1e-3", or nothing at all)
//   PV link    record[.field] [PP|NPP] [MS|NMS]
//   INST_IO    ...@parameter
//   hardware   #<letter><number> ... [@parameter]   letters by kind, in order:
//                VME_IO     C card, S signal
//                CAMAC_IO   B branch, C crate, N station, A subaddress, F function
//                AB_IO      L link, A adapter, C card, S signal [, F plc_flag]
//                GPIB_IO    L link, A addr
//                BITBUS_IO  L link, N node, P port, S signal   (8-bit members)
//                BBGPIB_IO  L link, B bbaddr, G gpibaddr       (8-bit members)
//                RF_IO      R cryo, M micro, D dataset, E element (no parameter)
//   VXI_IO     #V<frame> C<slot> [S<signal>] [@parameter]   (dynamic: the text has a C)
//              #V<la> [S<signal>] [@parameter]              (static)
//
// Each letter is the first one after the letter before it; the number after it
// is a 16-bit decimal as "%hd" reads it on a platform with a 32-bit long (out
// of range numbers keep their low 16 bits, as a DBF_SHORT does). A number that
// cannot be read leaves its member as it was, 8-bit members too. A parameter
// is cut to what its member holds.
#include "values/linkText.h"
#include "dbStaticSource.h"
#include "linkValue.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Characters of a link text; the copy holds them and the NUL.
constexpr size_t linkTextMax = 79;

// One letter of a hardware address and the member its number goes to.
struct addressLetter {
    char letter;
    int offset;    // of the member in the link value
    bool eightBit; // the member keeps the number's low byte
};
constexpr addressLetter letter(char name, linkNumber<int16_t> member) {
    return {name, member.offset, false};
}
constexpr addressLetter letter(char name, linkNumber<uint8_t> member) {
    return {name, member.offset, true};
}

// The 16-bit number at text, leading white space and a sign allowed; false
// when no digit follows them.
bool readShort(const char* text, int16_t& value) {
    const char* digits = text;
    while (std::isspace(static_cast<unsigned char>(*digits)) != 0) {
        ++digits;
    }
    if (*digits == '+' || *digits == '-') {
        ++digits;
    }
    if (std::isdigit(static_cast<unsigned char>(*digits)) == 0) {
        return false;
    }
    const long number = std::clamp<long>(std::strtol(text, nullptr, 10), INT32_MIN, INT32_MAX);
    value = static_cast<int16_t>(number);
    return true;
}

void readMember(uint8_t* link, const addressLetter& member, const char* number) {
    int16_t value = 0;
    if (!readShort(number, value)) {
        return;
    }
    if (member.eightBit) {
        linkSet(link, linkNumber<uint8_t>{member.offset}, static_cast<uint8_t>(value));
    } else {
        linkSet(link, linkNumber<int16_t>{member.offset}, value);
    }
}

// Reads the letters in order from after position from; returns the last
// letter's position, or null at the first letter missing (the members read
// before it keep their new values).
const char* readLetters(uint8_t* link, const char* from,
                        std::initializer_list<addressLetter> members) {
    const char* at = from;
    for (const addressLetter& member : members) {
        at = std::strchr(at + 1, member.letter);
        if (at == nullptr) {
            return nullptr;
        }
        readMember(link, member, at + 1);
    }
    return at;
}

// The parameter: whatever follows the first "@" after the last letter.
void readParameter(uint8_t* link, linkText member, const char* last) {
    const char* at = std::strchr(last + 1, '@');
    linkSetText(link, member, at != nullptr ? at + 1 : "");
}

int32_t putHardware(uint8_t* link, uint32_t type, const char* text) {
    namespace L = linkLayout;
    const char* hash = std::strchr(text, '#');
    if (hash == nullptr) {
        return S_dbStatic_badValue;
    }
    const char* last = nullptr;
    switch (type) {
    case VME_IO:
        last = readLetters(link, hash, {letter('C', L::vme::card), letter('S', L::vme::signal)});
        if (last != nullptr) {
            readParameter(link, L::vme::parm, last);
        }
        break;
    case CAMAC_IO:
        last = readLetters(link, hash,
                           {letter('B', L::camac::branch), letter('C', L::camac::crate),
                            letter('N', L::camac::station), letter('A', L::camac::subaddress),
                            letter('F', L::camac::function)});
        if (last != nullptr) {
            readParameter(link, L::camac::parameter, last);
        }
        break;
    case AB_IO:
        last = readLetters(link, hash,
                           {letter('L', L::ab::link), letter('A', L::ab::adapter),
                            letter('C', L::ab::card), letter('S', L::ab::signal)});
        if (last != nullptr) {
            // The flag is optional; an "F" of the parameter text is not its letter.
            const char* parameter = std::strchr(last + 1, '@');
            const char* flag = std::strchr(last + 1, 'F');
            if (flag != nullptr && (parameter == nullptr || flag < parameter)) {
                readMember(link, letter('F', L::ab::plc_flag), flag + 1);
                last = flag;
            } else {
                linkSet(link, L::ab::plc_flag, int16_t{0});
            }
            readParameter(link, L::ab::parm, last);
        }
        break;
    case GPIB_IO:
        last = readLetters(link, hash, {letter('L', L::gpib::link), letter('A', L::gpib::addr)});
        if (last != nullptr) {
            readParameter(link, L::gpib::parm, last);
        }
        break;
    case BITBUS_IO:
        last = readLetters(link, hash,
                           {letter('L', L::bitbus::link), letter('N', L::bitbus::node),
                            letter('P', L::bitbus::port), letter('S', L::bitbus::signal)});
        if (last != nullptr) {
            readParameter(link, L::bitbus::parm, last);
        }
        break;
    case BBGPIB_IO:
        last = readLetters(link, hash,
                           {letter('L', L::bbgpib::link), letter('B', L::bbgpib::bbaddr),
                            letter('G', L::bbgpib::gpibaddr)});
        if (last != nullptr) {
            readParameter(link, L::bbgpib::parm, last);
        }
        break;
    default: // RF_IO
        last = readLetters(link, hash,
                           {letter('R', L::rf::cryo), letter('M', L::rf::micro),
                            letter('D', L::rf::dataset), letter('E', L::rf::element)});
        break;
    }
    return last != nullptr ? 0 : S_dbStatic_badValue;
}

// A VXI address is dynamic (frame and slot) when a "C" follows the "#"
// anywhere, its parameter included, else static (logical address).
int32_t putVxi(uint8_t* link, const char* text) {
    namespace V = linkLayout::vxi;
    const char* hash = std::strchr(text, '#');
    if (hash == nullptr) {
        return S_dbStatic_badValue;
    }
    std::memset(link + linkLayout::addressOffset, 0,
                linkLayout::hardwareEnd - linkLayout::addressOffset);
    const char* last = nullptr;
    if (std::strchr(hash + 1, 'C') != nullptr) {
        linkSet(link, V::addressing, int16_t{0});
        last = readLetters(link, hash, {letter('V', V::frame), letter('C', V::slot)});
    } else {
        linkSet(link, V::addressing, int16_t{1});
        last = readLetters(link, hash, {letter('V', V::la)});
    }
    if (last == nullptr) {
        return S_dbStatic_badValue;
    }
    if (const char* signal = std::strchr(last + 1, 'S'); signal != nullptr) {
        readMember(link, letter('S', V::signal), signal + 1);
        last = signal;
    }
    readParameter(link, V::parm, last);
    return 0;
}

// The whole text is a decimal number (strtod's leading white space allowed),
// or empty. Hexadecimal and the words "inf" and "nan" do not count: they may
// be record names, and the definition files' tools never read them as numbers.
bool isDecimalNumber(const char* text) {
    const char* at = text;
    while (std::isspace(static_cast<unsigned char>(*at)) != 0) {
        ++at;
    }
    if (*at == '\0') {
        return true;
    }
    if (*at == '+' || *at == '-') {
        ++at;
    }
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*at)) != 0) {
        ++at;
        digits = true;
    }
    if (*at == '.') {
        ++at;
        while (std::isdigit(static_cast<unsigned char>(*at)) != 0) {
            ++at;
            digits = true;
        }
    }
    if (!digits) {
        return false;
    }
    if (*at == 'e' || *at == 'E') {
        const char* exponent = at + 1;
        if (*exponent == '+' || *exponent == '-') {
            ++exponent;
        }
        if (std::isdigit(static_cast<unsigned char>(*exponent)) != 0) {
            at = exponent;
            while (std::isdigit(static_cast<unsigned char>(*at)) != 0) {
                ++at;
            }
        }
    }
    return *at == '\0';
}

// A constant from a number, else a PV link: "record[.field]" and the words
// after its first blank, where " PP"/".PP" and " MS"/".MS" set the flags.
void putConstantOrPv(dbCursor* cursor, char* text) {
    uint8_t* link = cursor->fieldData;
    if (isDecimalNumber(text)) {
        (void)dbMakeLinkConstant(cursor);
        linkSet(link, linkLayout::constant::value, std::strtod(text, nullptr));
        return;
    }
    (void)dbMakeLinkPv(cursor);
    int16_t processPassive = 0;
    int16_t maximizeSeverity = 0;
    if (char* options = std::strchr(text, ' '); options != nullptr) {
        if (std::strstr(options, " PP") != nullptr || std::strstr(options, ".PP") != nullptr) {
            processPassive = 1;
        }
        if (std::strstr(options, " MS") != nullptr || std::strstr(options, ".MS") != nullptr) {
            maximizeSeverity = 1;
        }
        *options = '\0';
    }
    (void)dbSetPvLink(cursor, processPassive, maximizeSeverity, text);
}

bool isTrimmed(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

int32_t dbPutLinkText(dbCursor* cursor, const char* text) {
    size_t length = 0;
    while (length <= linkTextMax && text[length] != '\0') {
        ++length;
    }
    if (length > linkTextMax) {
        errPrintf(S_dbStatic_badValue, dbStaticSource, __LINE__,
                  "dbPutString received a LONG string");
        return S_dbStatic_badValue;
    }

    // A copy without its leading and trailing blanks and tabs.
    char copy[linkTextMax + 1];
    size_t begin = 0;
    while (begin < length && isTrimmed(text[begin])) {
        ++begin;
    }
    while (length > begin && isTrimmed(text[length - 1])) {
        --length;
    }
    std::memcpy(copy, text + begin, length - begin);
    copy[length - begin] = '\0';

    uint8_t* link = cursor->fieldData;
    const uint32_t type = linkGet(link, linkLayout::type);
    switch (type) {
    case CONSTANT:
    case PV_LINK:
        putConstantOrPv(cursor, copy);
        return 0;
    case INST_IO: {
        const char* at = std::strchr(copy, '@');
        linkSetText(link, linkLayout::inst::parm, at != nullptr ? at + 1 : "");
        return 0;
    }
    case VME_IO:
    case CAMAC_IO:
    case AB_IO:
    case GPIB_IO:
    case BITBUS_IO:
    case BBGPIB_IO:
    case RF_IO:
        return putHardware(link, type, copy);
    case VXI_IO:
        return putVxi(link, copy);
    default: // DB_LINK, CA_LINK and codes no link type has: nothing to read
        return 0;
    }
}
