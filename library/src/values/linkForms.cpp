// Link forms: the address of a record's INP (or OUT) link edited line by line.
//
// Each link type with an address has a fixed form: one line per member, each
// line a prompt and a way of showing and storing the member. The forms are
// constant tables, so that making roots on several threads at once has nothing
// to race on. Lines are shown and stored only through linkValue.h's accessors,
// and every text is bounded by the form's buffers and the member's capacity.
#include "dbStaticLib.h"
#include "linkValue.h"
#include "values/numberParse.h"

#include "cvtNumbers.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

namespace layout = linkLayout;

constexpr int linkTypeCount = 16;
constexpr const char* NOT_A_NUMBER = "Illegal. Must be number";

// How a line shows its member and stores its text.
enum class lineKind {
    real,          // the constant, a double
    number16,      // a 16-bit member, signed decimal
    number8,       // an 8-bit member, shown signed
    flag,          // a 16-bit member: "Yes" when non-zero; yes stores 1, else 0
    dynamicFlag,   // VXI addressing: "Yes" when 0 (dynamic); yes stores 0, else 1
    dynamicNumber, // VXI frame or slot: shown only with dynamic addressing
    staticNumber,  // VXI la: shown only with static addressing
    text,          // a NUL-terminated text member, cut to its capacity
    fieldName,     // the four characters of a PV link's field name, NUL-filled
};

struct formLine {
    lineKind kind;
    int offset; // of the member in the link value
    int width;  // of the member in bytes
};

constexpr formLine realLine(linkNumber<double> member) {
    return {lineKind::real, member.offset, member.width};
}
constexpr formLine numberLine(linkNumber<int16_t> member, lineKind kind = lineKind::number16) {
    return {kind, member.offset, member.width};
}
constexpr formLine numberLine(linkNumber<uint8_t> member) {
    return {lineKind::number8, member.offset, member.width};
}
constexpr formLine flagLine(linkNumber<int16_t> member, lineKind kind = lineKind::flag) {
    return {kind, member.offset, member.width};
}
constexpr formLine textLine(linkText member, lineKind kind = lineKind::text) {
    return {kind, member.offset, member.width};
}

// The form of one link type: its prompts and lines, as many of each.
struct formTable {
    int32_t count = 0;
    const char* const* prompts = nullptr;
    const formLine* lines = nullptr;
};
template <size_t N>
constexpr formTable formOf(const char* const (&prompts)[N], const formLine (&lines)[N]) {
    return {static_cast<int32_t>(N), prompts, lines};
}

constexpr const char* constantPrompts[] = {"Constant:"};
constexpr formLine constantLines[] = {realLine(layout::constant::value)};

constexpr const char* pvPrompts[] = {
    "       Record Name:", "        Field Name:", "   Process Passive?", " Maximize Severity?"};
constexpr formLine pvLines[] = {
    textLine(layout::pv::pvName), textLine(layout::pv::pvField, lineKind::fieldName),
    flagLine(layout::pv::processPassive), flagLine(layout::pv::maximizeSeverity)};

constexpr const char* vmePrompts[] = {"  card:", "signal:", "  parm:"};
constexpr formLine vmeLines[] = {numberLine(layout::vme::card), numberLine(layout::vme::signal),
                                 textLine(layout::vme::parm)};

constexpr const char* camacPrompts[] = {
    "    branch:", "     crate:", "   station:", "subaddress:", "  function:", " parameter:"};
constexpr formLine camacLines[] = {
    numberLine(layout::camac::branch),   numberLine(layout::camac::crate),
    numberLine(layout::camac::station),  numberLine(layout::camac::subaddress),
    numberLine(layout::camac::function), textLine(layout::camac::parameter)};

constexpr const char* abPrompts[] = {
    "    link:", " adapter:", "    card:", "  signal:", "plc_flag:", "    parm:"};
constexpr formLine abLines[] = {numberLine(layout::ab::link),   numberLine(layout::ab::adapter),
                                numberLine(layout::ab::card),   numberLine(layout::ab::signal),
                                flagLine(layout::ab::plc_flag), textLine(layout::ab::parm)};

constexpr const char* gpibPrompts[] = {"link:", "addr:", "parm:"};
constexpr formLine gpibLines[] = {numberLine(layout::gpib::link), numberLine(layout::gpib::addr),
                                  textLine(layout::gpib::parm)};

constexpr const char* bitbusPrompts[] = {"  link:", "  node:", "  port:", "signal:", "  parm:"};
constexpr formLine bitbusLines[] = {
    numberLine(layout::bitbus::link), numberLine(layout::bitbus::node),
    numberLine(layout::bitbus::port), numberLine(layout::bitbus::signal),
    textLine(layout::bitbus::parm)};

constexpr const char* instPrompts[] = {"parm:"};
constexpr formLine instLines[] = {textLine(layout::inst::parm)};

constexpr const char* bbgpibPrompts[] = {"    link:", "  bbaddr:", "gpibaddr:", "    parm:"};
constexpr formLine bbgpibLines[] = {
    numberLine(layout::bbgpib::link), numberLine(layout::bbgpib::bbaddr),
    numberLine(layout::bbgpib::gpibaddr), textLine(layout::bbgpib::parm)};

constexpr const char* rfPrompts[] = {"      cryo:", "     micro:", "   dataset:", "   element:"};
constexpr formLine rfLines[] = {numberLine(layout::rf::cryo), numberLine(layout::rf::micro),
                                numberLine(layout::rf::dataset), numberLine(layout::rf::element)};

constexpr const char* vxiPrompts[] = {"     Dynamic?", "DYN    frame:", "DYN     slot:",
                                      "STATIC    la:", "      Signal:", "        parm:"};
constexpr formLine vxiLines[] = {flagLine(layout::vxi::addressing, lineKind::dynamicFlag),
                                 numberLine(layout::vxi::frame, lineKind::dynamicNumber),
                                 numberLine(layout::vxi::slot, lineKind::dynamicNumber),
                                 numberLine(layout::vxi::la, lineKind::staticNumber),
                                 numberLine(layout::vxi::signal),
                                 textLine(layout::vxi::parm)};

// The forms by link type; the unassigned codes, DB_LINK and CA_LINK have no lines.
constexpr std::array<formTable, linkTypeCount> linkForms = [] {
    std::array<formTable, linkTypeCount> forms{};
    forms[CONSTANT] = formOf(constantPrompts, constantLines);
    forms[PV_LINK] = formOf(pvPrompts, pvLines);
    forms[VME_IO] = formOf(vmePrompts, vmeLines);
    forms[CAMAC_IO] = formOf(camacPrompts, camacLines);
    forms[AB_IO] = formOf(abPrompts, abLines);
    forms[GPIB_IO] = formOf(gpibPrompts, gpibLines);
    forms[BITBUS_IO] = formOf(bitbusPrompts, bitbusLines);
    forms[INST_IO] = formOf(instPrompts, instLines);
    forms[BBGPIB_IO] = formOf(bbgpibPrompts, bbgpibLines);
    forms[RF_IO] = formOf(rfPrompts, rfLines);
    forms[VXI_IO] = formOf(vxiPrompts, vxiLines);
    return forms;
}();

// Every line's member lies inside the link value, and every text fits a form text.
constexpr bool formsFit() {
    for (const formTable& form : linkForms) {
        if (form.count > LINK_FORM_MAX_LINES) {
            return false;
        }
        for (int32_t i = 0; i < form.count; ++i) {
            const formLine& line = form.lines[i];
            if (line.offset < 0 || line.offset + line.width > linkValueSize ||
                line.width >= LINK_FORM_TEXT_SIZE) {
                return false;
            }
        }
    }
    return true;
}
static_assert(formsFit());
static_assert(FORMAT_REAL_SIZE <= LINK_FORM_TEXT_SIZE);

// The form of a link type code; an empty one for codes outside the table.
const formTable& formFor(uint32_t linkType) {
    static constexpr formTable none{};
    return linkType < linkTypeCount ? linkForms[linkType] : none;
}

uint32_t linkTypeOf(const uint8_t* link) {
    return linkGet(link, layout::type);
}

int16_t shortAt(const uint8_t* link, int offset) {
    return linkGet(link, linkNumber<int16_t>{offset});
}
void setShortAt(uint8_t* link, int offset, int16_t value) {
    linkSet(link, linkNumber<int16_t>{offset}, value);
}

// Copies at most limit characters of source, stopping at its NUL, and terminates.
void copyCut(char* destination, const char* source, int limit) {
    int length = 0;
    while (length < limit && source[length] != '\0') {
        destination[length] = source[length];
        ++length;
    }
    destination[length] = '\0';
}

// The form the cursor holds, when it is still usable: it has a link, and that
// link still has the type the form was made for (so its lines are the form's).
dbLinkForm* usableForm(dbCursor* cursor) {
    dbLinkForm* form = cursor->linkForm.get();
    if (form == nullptr || form->link == nullptr || linkTypeOf(form->link) != form->linkType) {
        return nullptr;
    }
    return form;
}

// ---- Showing a line ----

void showNumber(char* value, int16_t number) {
    cvtShortToString(number, value);
}

void showLine(const formLine& line, const uint8_t* link, char* value) {
    value[0] = '\0';
    switch (line.kind) {
    case lineKind::real: {
        char scratch[FORMAT_REAL_SIZE] = {};
        formatReal(linkGet(link, layout::constant::value), scratch, DOUBLE_PRECISION);
        copyCut(value, scratch, LINK_FORM_TEXT_SIZE - 1);
        break;
    }
    case lineKind::number16:
        showNumber(value, shortAt(link, line.offset));
        break;
    case lineKind::number8:
        cvtCharToString(static_cast<int8_t>(link[line.offset]), value);
        break;
    case lineKind::flag:
        copyCut(value, shortAt(link, line.offset) != 0 ? "Yes" : "No", LINK_FORM_TEXT_SIZE - 1);
        break;
    case lineKind::dynamicFlag:
        copyCut(value, shortAt(link, line.offset) == 0 ? "Yes" : "No", LINK_FORM_TEXT_SIZE - 1);
        break;
    case lineKind::dynamicNumber:
        if (linkGet(link, layout::vxi::addressing) == 0) {
            showNumber(value, shortAt(link, line.offset));
        }
        break;
    case lineKind::staticNumber:
        if (linkGet(link, layout::vxi::addressing) == 1) {
            showNumber(value, shortAt(link, line.offset));
        }
        break;
    case lineKind::text:
    case lineKind::fieldName:
        // A member read from a file may fill its bytes without a NUL.
        copyCut(value, reinterpret_cast<const char*>(link + line.offset), line.width);
        break;
    }
}

// ---- Storing a line ----

// An integer text as the C long of the definition tools reads it, in base 0;
// accepted only when the whole text is the number (an empty text is 0).
bool readInteger(const char* text, int32_t& number) {
    char* end = nullptr;
    number = strtolAs32(text, &end);
    return end != nullptr && *end == '\0';
}

bool readReal(const char* text, double& number) {
    char* end = nullptr;
    number = std::strtod(text, &end);
    return end != nullptr && *end == '\0';
}

bool isYes(const char* text) {
    return std::strpbrk(text, "yY") != nullptr;
}

// Stores text into the line's member; false when a number line rejects it.
bool storeLine(const formLine& line, uint8_t* link, const char* text) {
    switch (line.kind) {
    case lineKind::real: {
        double number = 0;
        if (!readReal(text, number)) {
            return false;
        }
        linkSet(link, layout::constant::value, number);
        return true;
    }
    case lineKind::number16:
    case lineKind::dynamicNumber:
    case lineKind::staticNumber: {
        int32_t number = 0;
        if (!readInteger(text, number)) {
            return false;
        }
        setShortAt(link, line.offset, static_cast<int16_t>(static_cast<uint16_t>(number)));
        return true;
    }
    case lineKind::number8: {
        int32_t number = 0;
        if (!readInteger(text, number)) {
            return false;
        }
        link[line.offset] = static_cast<uint8_t>(number);
        return true;
    }
    case lineKind::flag:
        setShortAt(link, line.offset, isYes(text) ? int16_t{1} : int16_t{0});
        return true;
    case lineKind::dynamicFlag:
        setShortAt(link, line.offset, isYes(text) ? int16_t{0} : int16_t{1});
        return true;
    case lineKind::text:
        linkSetText(link, linkText{line.offset, line.width}, text);
        return true;
    case lineKind::fieldName: {
        // Up to four characters, the rest NUL bytes (not blanks).
        char* field = reinterpret_cast<char*>(link + line.offset);
        std::memset(field, 0, static_cast<size_t>(line.width));
        for (int k = 0; k < line.width && text[k] != '\0'; ++k) {
            field[k] = text[k];
        }
        return true;
    }
    }
    return true;
}

// Stores every line's text into link, in line order, and sets each message.
void applyTexts(dbLinkForm* form, uint8_t* link, const char* const* texts) {
    const formTable& table = formFor(form->linkType);
    for (int32_t i = 0; i < form->nLines && i < table.count && table.lines != nullptr; ++i) {
        const char* text = texts[i] != nullptr ? texts[i] : "";
        const bool stored = storeLine(table.lines[i], link, text);
        copyCut(form->messages[i], stored ? "" : NOT_A_NUMBER, LINK_FORM_TEXT_SIZE - 1);
    }
}

bool isLinkField(const fldDes* field) {
    return dbIsLinkFieldType(field->fieldType);
}

} // namespace

void dbInitLinkPrompts() {
    // The prompt tables are constant data, ready before any root is made.
}

int32_t dbAllocLinkForm(dbCursor* cursor) {
    if (cursor->fldDes == nullptr || cursor->fldDes->fieldType != DBF_DEVICE) {
        return 0;
    }
    fldDes* savedField = cursor->fldDes;
    uint8_t* savedData = cursor->fieldData;
    const int16_t savedIndex = cursor->fieldIndex;

    // The record's hardware link is its INP, or its OUT when it has no INP. A
    // field of that name that holds no link value gets no form.
    uint8_t* link = nullptr;
    if (dbFindField(cursor, "INP") == 0 || dbFindField(cursor, "OUT") == 0) {
        if (isLinkField(cursor->fldDes)) {
            link = cursor->fieldData;
        }
    }
    cursor->fldDes = savedField;
    cursor->fieldData = savedData;
    cursor->fieldIndex = savedIndex;
    if (link == nullptr) {
        return 0;
    }

    // The old form goes first; a caller's texts from it are no longer valid.
    cursor->linkForm.reset();
    auto form = std::make_unique<dbLinkForm>();
    const uint32_t linkType = linkTypeOf(link);
    const formTable& table = formFor(linkType);
    form->link = link;
    form->linkType = linkType;
    form->nLines = table.count;
    form->prompts = table.prompts;
    for (int i = 0; i < LINK_FORM_MAX_LINES; ++i) {
        form->valueTexts[i] = form->valueBytes[i];
        form->messageTexts[i] = form->messageBytes[i];
    }
    form->values = form->valueTexts.data();
    form->messages = form->messageTexts.data();
    cursor->linkForm = std::move(form);
    return table.count;
}

int32_t dbFreeLinkForm(dbCursor* cursor) {
    cursor->linkForm.reset();
    return 0;
}

const char* const* dbGetLinkFormPrompts(dbCursor* cursor) {
    return cursor->linkForm ? cursor->linkForm->prompts : nullptr;
}

char** dbGetLinkFormValues(dbCursor* cursor) {
    dbLinkForm* form = usableForm(cursor);
    if (form == nullptr || form->nLines == 0) {
        return nullptr;
    }
    const formTable& table = formFor(form->linkType);
    for (int32_t i = 0; i < form->nLines && i < table.count && table.lines != nullptr; ++i) {
        showLine(table.lines[i], form->link, form->values[i]);
    }
    return form->values;
}

int32_t dbPutLinkFormValues(dbCursor* cursor, const char* const* texts) {
    dbLinkForm* form = usableForm(cursor);
    if (form == nullptr || form->nLines == 0 || texts == nullptr) {
        return S_dbStatic_badLink;
    }
    applyTexts(form, form->link, texts);
    return 0;
}

char** dbCheckLinkFormValues(dbCursor* cursor, const char* const* texts) {
    dbLinkForm* form = usableForm(cursor);
    if (form == nullptr || form->nLines == 0 || texts == nullptr) {
        return nullptr;
    }
    // The texts are applied to a copy; the link itself stays as it was.
    linkValue trial;
    std::memcpy(trial.bytes, form->link, linkValueSize);
    applyTexts(form, trial.bytes, texts);
    for (int32_t i = 0; i < form->nLines; ++i) {
        if (form->messages[i][0] != '\0') {
            return form->messages;
        }
    }
    return nullptr;
}
