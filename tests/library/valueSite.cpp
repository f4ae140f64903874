// The value site: built with the definition file builder, read with dbRead.
#include "valueSite.h"

#include "kymsdrTestIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace valueSite {

namespace {

using kymsdr::fieldSpec;

// The offset is left at the spec's default here and is filled in later by layOut. Leaving out the
// last argument passes empty initial bytes. The prompt is made from the name, so TINY gets "TINY
// value".
fieldSpec plain(const char* name, int16_t type, int16_t size, kymsdr::initialBytes initial = {}) {
    return fieldSpec{.prompt = std::string(name) + " value",
                     .name = name,
                     .size = size,
                     .fieldType = type,
                     .promptGroup = 1,
                     .initial = initial};
}

// Takes no initial bytes, so a test that needs a particular number in such a field writes it
// itself, for example with setValue.
fieldSpec hex(const char* name, int16_t type, int16_t size) {
    fieldSpec field = plain(name, type, size);
    field.hexBase = 1;
    return field;
}

// The size is fixed at 2 bytes. menuIndex goes in unchecked, which lets GBAD (99) and RBAD (7)
// name menus that do not exist.
fieldSpec menu(const char* name, int16_t type, int16_t menuIndex,
               kymsdr::initialBytes initial = {}) {
    fieldSpec field = plain(name, type, 2, initial);
    field.menuIndex = menuIndex;
    return field;
}

// Gives each field the next offset; returns the bytes they take.
int16_t layOut(std::vector<fieldSpec>& fields) {
    // Fields are packed with no padding. In "values", NAME takes 0 to 28, DESC starts at 29, TINY
    // at 69, CALC at 73, CHAR at 113, UCHR at 114 and SHRT at 115. Numbers can therefore lie at
    // odd offsets, which is why siteCursor copies values with memcpy instead of casting fieldData
    // to a typed pointer.
    int16_t offset = 0;
    for (fieldSpec& field : fields) {
        field.offset = offset;
        // The addition is done in int and narrowed back, so a type's fields together must stay
        // within 32767 bytes. Those of "values" end at 457.
        offset = static_cast<int16_t>(offset + field.size);
    }
    return offset;
}

// The order of this list fixes the offsets: a field added or resized in the middle moves all those
// after it. Tests take offsets from valuesFields(), so they follow such a change.
std::vector<fieldSpec> makeValuesFields() {
    constexpr int16_t link = 48;
    fieldSpec desc = plain("DESC", DBF_STRING, 40, kymsdr::initialChar('x'));
    fieldSpec calc = plain("CALC", DBF_STRING, 40);
    // Set on a named copy, since plain has no argument for it.
    calc.special = SPC_CALC;
    std::vector<fieldSpec> fields = {
        plain("NAME", DBF_STRING, 29),
        desc,
        plain("TINY", DBF_STRING, 4),
        calc,
        plain("CHAR", DBF_CHAR, 1, kymsdr::initialChar(-5)),
        plain("UCHR", DBF_UCHAR, 1, kymsdr::initialUchar(200)),
        plain("SHRT", DBF_SHORT, 2, kymsdr::initialShort(-300)),
        plain("USHR", DBF_USHORT, 2, kymsdr::initialUshort(60000)),
        plain("LONG", DBF_LONG, 4, kymsdr::initialLong(-70000)),
        plain("ULNG", DBF_ULONG, 4, kymsdr::initialUlong(3000000000u)),
        plain("FLT", DBF_FLOAT, 4, kymsdr::initialFloat(1.5f)),
        plain("DBL", DBF_DOUBLE, 8, kymsdr::initialDouble(2.25)),
        plain("ENUM", DBF_ENUM, 2, kymsdr::initialUshort(3)),
        hex("XCHR", DBF_CHAR, 1),
        hex("XUCH", DBF_UCHAR, 1),
        hex("XSHR", DBF_SHORT, 2),
        hex("XUSH", DBF_USHORT, 2),
        hex("XLNG", DBF_LONG, 4),
        hex("XULN", DBF_ULONG, 4),
        plain("DNAN", DBF_DOUBLE, 8,
              kymsdr::initialDouble(std::numeric_limits<double>::quiet_NaN())),
        plain("FNAN", DBF_FLOAT, 4, kymsdr::initialFloat(std::numeric_limits<float>::quiet_NaN())),
        menu("GMNU", DBF_MENU_GLOBAL, 1, kymsdr::initialUshort(1)),
        menu("GEMP", DBF_MENU_GLOBAL, 2),
        menu("GBAD", DBF_MENU_GLOBAL, 99),
        menu("CONV", DBF_MENU_CONVERT, 0, kymsdr::initialUshort(2)),
        menu("RMNU", DBF_MENU_RECORD, 1, kymsdr::initialUshort(1)),
        menu("RBAD", DBF_MENU_RECORD, 7),
        plain("DTYP", DBF_DEVICE, 2),
        plain("INP", DBF_INLINK, link),
        plain("OUT", DBF_OUTLINK, link),
        plain("FLNK", DBF_FWDLINK, link),
        plain("NOAC", DBF_NOACCESS, 8),
        plain("ODDT", 18, 4),
        plain("HUGE", DBF_STRING, 120),
    };
    // Has to run once the list is complete. The returned total is not needed, because typeOf works
    // the record size out from the last field.
    layOut(fields);
    return fields;
}

// RMNU asks for menu 0, but fileBytes gives this type no menus at all, so the lookup has a
// valid-looking index and nothing behind it. The fields lie at 0, 29, 31 and 33 and end at 81.
std::vector<fieldSpec> makeBareFields() {
    std::vector<fieldSpec> fields = {plain("NAME", DBF_STRING, 29), plain("DTYP", DBF_DEVICE, 2),
                                     menu("RMNU", DBF_MENU_RECORD, 0),
                                     plain("INP", DBF_INLINK, 48)};
    layOut(fields);
    return fields;
}

// Needs a list that is not empty and has been through layOut: the size is the end of the last
// field, 33 + 48 = 81 for "bare". With offsets still unset it would come out too small.
kymsdr::recordTypeSpec typeOf(const std::vector<fieldSpec>& fields) {
    const fieldSpec& last = fields.back();
    kymsdr::recordTypeSpec type{.recSize = static_cast<int16_t>(last.offset + last.size)};
    type.fields.assign(fields.begin(), fields.end());
    return type;
}

} // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid, and the file and the tests work from the same list.
const std::vector<fieldSpec>& valuesFields() {
    static const std::vector<fieldSpec> fields = makeValuesFields();
    return fields;
}

// The position in this list is the device choice's index in the loaded site; tests compare the two
// lists entry by entry, so the order matters.
const std::vector<deviceChoice>& deviceChoices() {
    static const std::vector<deviceChoice> choices = {
        {CONSTANT, "Soft Channel"}, {VME_IO, "VME Adc"},        {CAMAC_IO, "CAMAC Adc"},
        {AB_IO, "AB Adc"},          {GPIB_IO, "GPIB Meter"},    {BITBUS_IO, "Bitbus Io"},
        {INST_IO, "Inst Io"},       {BBGPIB_IO, "Bitbus Gpib"}, {RF_IO, "RF Cavity"},
        {VXI_IO, "VXI Digitizer"},
    };
    return choices;
}

kymsdr::byteVector fileBytes() {
    kymsdr::devChoiceList devices;
    kymsdr::textList support;
    for (const deviceChoice& choice : deviceChoices()) {
        devices.emplace_back(
            kymsdr::devChoiceSpec{.linkType = choice.linkType, .text = choice.text});
        // The argument is evaluated before the entry is added, so the names run from devSup0 and
        // each has the same index as its device choice.
        support.emplace_back("devSup" + std::to_string(support.size()));
    }

    kymsdr::fileBuilder file;
    // Slot 0 is empty here and in the other lists held per record type, so that slots 1 and 2 line
    // up with VALUES and BARE. These lists need the same three slots in the same order.
    file.typeNames({std::nullopt, "values", "bare"});
    file.recordDescriptions({std::nullopt, typeOf(valuesFields()), typeOf(makeBareFields())});
    file.globalMenus({kymsdr::textList{"NO", "YES"},
                      kymsdr::textList{"Passive", "Event", "I/O Intr", "10 second", std::nullopt},
                      kymsdr::textList{}, std::nullopt});
    file.convMenu({"NO CONVERSION", "SLOPE", "LINEAR", "typeKdegF", "typeKdegC"});
    file.recordTypeMenus({std::nullopt,
                          kymsdr::menuList{kymsdr::textList{"closed_loop", "supervisory"},
                                           kymsdr::textList{"Raw", "Eng"}, std::nullopt},
                          std::nullopt});
    file.deviceChoices({std::nullopt, devices, std::nullopt});
    file.deviceSupport({std::nullopt, support, std::nullopt});
    file.summary("value site");
    return file.bytes();
}

// Uses EXPECT and returns null by hand, because the ASSERT macros only work in functions that
// return void. A test that goes on to use the root has to check it first.
ownedRoot load() {
    ownedRoot root = newOwnedRoot();
    std::FILE* stream = kymsdr::openStream(fileBytes());
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) {
        return nullptr;
    }
    // The status is kept so that the stream is closed whether or not the read succeeded. After a
    // failed read the partly filled root is released on return.
    const int32_t status = dbRead(root.get(), stream);
    (void)std::fclose(stream);
    EXPECT_EQ(status, 0);
    return status == 0 ? std::move(root) : nullptr;
}

// Members are initialised in the order of their declaration, so root must stay declared before
// cursor. When load fails, the cursor is made on a null root, and the test has to stop before
// using it.
siteCursor::siteCursor() : root(load()), cursor(root.get()) {}

int32_t siteCursor::select(const char* field, const char* record, int16_t type) {
    // Any status other than 0 counts as "no such record" and leads to creating it. For a record
    // that already exists, type is ignored.
    if (dbLookupRecord(cursor.get(), record) != 0) {
        cursor->recTypeIndex = type;
        if (const int32_t status = dbCreateRecord(cursor.get(), record); status != 0) {
            return status;
        }
    }
    return dbFindField(cursor.get(), field);
}

// Copies the whole image without looking at the field's size, so the cursor must be on a link
// field that is large enough for it.
void siteCursor::setLink(const kymsdr::linkImage& link) {
    std::memcpy(cursor->fieldData, link.bytes().data(), link.bytes().size());
}

void siteCursor::setBytes(std::string_view bytes) {
    // On TINY (4 bytes), "ab" copies two bytes and zeroes two, while "abcdef" copies "abcd" and
    // zeroes nothing.
    const auto size = static_cast<size_t>(cursor->fldDes->size);
    const size_t length = std::min(size, bytes.size());
    std::memcpy(cursor->fieldData, bytes.data(), length);
    std::memset(cursor->fieldData + length, 0, size - length);
}

} // namespace valueSite
