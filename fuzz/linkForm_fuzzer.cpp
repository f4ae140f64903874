// Arbitrary link values and texts through a link form. Input layout:
//
//   byte 0       link type of the record's link (any value; codes past 15 included)
//   bytes 1..40  the link's address, raw: text members may lack a terminator
//   byte 41      bit 0x40: use the record type with OUT and no INP;
//                bit 0x80: change the link's type to the low five bits after the form is made
//   the rest     the texts of the form's lines, separated by '\n' (missing lines are empty)
//
// The form's values are shown, checked (the link must stay as it was), stored
// and shown again, then the link's text is read. The record's data, the form's
// texts and the caller's texts are separate allocations of their exact sizes,
// so a read or write past any of them shows under the sanitizers; the bytes of
// the record outside its link must never change.
#include "dbHandles.h"
#include "kymsdrBuilder.h"
#include "kymsdrTestIo.h"
#include "linkValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

volatile size_t sink;

void touch(const char* text, size_t limit) {
    if (text == nullptr) {
        return;
    }
    const size_t length = strnlen(text, limit);
    if (length == limit) {
        std::abort(); // a text without its terminator inside its buffer
    }
    sink = sink + length;
}

constexpr int16_t WITH_INP = 1;
constexpr int16_t OUT_ONLY = 2;
constexpr int16_t LINK_OFFSET = 32;
constexpr int16_t REC_SIZE = LINK_OFFSET + linkValueSize; // the link ends the record's data

kymsdr::fieldSpec field(const char* name, int16_t type, int16_t offset, int16_t size) {
    return kymsdr::fieldSpec{
        .prompt = name, .name = name, .offset = offset, .size = size, .fieldType = type};
}

ownedRoot loadSite() {
    kymsdr::recordTypeSpec withInp{.recSize = REC_SIZE};
    withInp.fields = {field("NAME", DBF_STRING, 0, 29), field("DTYP", DBF_DEVICE, 30, 2),
                      field("INP", DBF_INLINK, LINK_OFFSET, linkValueSize)};
    kymsdr::recordTypeSpec outOnly{.recSize = REC_SIZE};
    outOnly.fields = {field("NAME", DBF_STRING, 0, 29), field("DTYP", DBF_DEVICE, 30, 2),
                      field("OUT", DBF_OUTLINK, LINK_OFFSET, linkValueSize)};
    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, "withInp", "outOnly"});
    file.recordDescriptions({std::nullopt, withInp, outOnly});
    file.deviceChoices({std::nullopt, kymsdr::devChoiceList{kymsdr::devChoiceSpec{VME_IO, "VME"}},
                        kymsdr::devChoiceList{kymsdr::devChoiceSpec{GPIB_IO, "GPIB"}}});
    file.deviceSupport({std::nullopt, kymsdr::textList{"devVme"}, kymsdr::textList{"devGpib"}});
    file.summary("link form site");

    ownedRoot root = newOwnedRoot();
    std::FILE* stream = kymsdr::openStream(file.bytes());
    if (stream == nullptr || dbRead(root.get(), stream) != 0) {
        std::abort();
    }
    (void)std::fclose(stream);
    ownedCursor cursor(root.get());
    for (int16_t type : {WITH_INP, OUT_ONLY}) {
        cursor->recTypeIndex = type;
        if (dbCreateRecord(cursor.get(), type == WITH_INP ? "in" : "out") != 0) {
            std::abort();
        }
    }
    return root;
}

// The caller's texts, each in an allocation of its exact size.
std::vector<std::unique_ptr<char[]>> splitLines(const uint8_t* data, size_t size) {
    std::vector<std::unique_ptr<char[]>> lines;
    size_t start = 0;
    while (lines.size() < LINK_FORM_MAX_LINES) {
        size_t end = start;
        while (end < size && data[end] != '\n') {
            ++end;
        }
        const size_t length = end > start ? end - start : 0;
        auto line = std::make_unique<char[]>(length + 1);
        if (length > 0) {
            std::memcpy(line.get(), data + start, length);
        }
        line[length] = '\0';
        lines.push_back(std::move(line));
        start = end < size ? end + 1 : size;
    }
    return lines;
}

void touchForm(dbCursor* cursor, char** texts) {
    const dbLinkForm* form = cursor->linkForm.get();
    for (int32_t i = 0; texts != nullptr && form != nullptr && i < form->nLines; ++i) {
        touch(texts[i], LINK_FORM_TEXT_SIZE);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ownedRoot root = loadSite();
    constexpr size_t header = 1 + 40 + 1;
    if (size < header) {
        return 0;
    }
    const uint32_t linkType = data[0];
    const uint8_t options = data[41];
    const bool outOnly = (options & 0x40) != 0;

    ownedCursor cursor(root.get());
    if (dbLookupRecord(cursor.get(), outOnly ? "out.OUT" : "in.INP") != 0 ||
        cursor->fieldData == nullptr) {
        std::abort();
    }
    uint8_t* record = cursor->fieldData - LINK_OFFSET;
    uint8_t* link = cursor->fieldData;
    std::memset(link, 0, linkValueSize);
    linkSet(link, linkLayout::type, linkType);
    std::memcpy(link + linkLayout::addressOffset, data + 1, linkLayout::addressWidth);
    uint8_t before[LINK_OFFSET];
    std::memcpy(before, record, sizeof before);

    const auto lines = splitLines(data + header, size - header);
    std::vector<const char*> texts;
    texts.reserve(lines.size());
    for (const auto& line : lines) {
        texts.push_back(line.get());
    }

    if (dbFindField(cursor.get(), "DTYP") != 0) {
        std::abort();
    }
    const int32_t count = dbAllocLinkForm(cursor.get());
    if (count < 0 || count > LINK_FORM_MAX_LINES) {
        std::abort();
    }
    const char* const* prompts = dbGetLinkFormPrompts(cursor.get());
    for (int32_t i = 0; prompts != nullptr && i < count; ++i) {
        touch(prompts[i], 64);
    }
    touchForm(cursor.get(), dbGetLinkFormValues(cursor.get()));

    uint8_t held[linkValueSize];
    std::memcpy(held, link, sizeof held);
    touchForm(cursor.get(), dbCheckLinkFormValues(cursor.get(), texts.data()));
    if (std::memcmp(held, link, sizeof held) != 0) {
        std::abort(); // a check changed the link
    }

    if ((options & 0x80) != 0) {
        linkSet(link, linkLayout::type, static_cast<uint32_t>(options & 0x1f));
    }
    (void)dbPutLinkFormValues(cursor.get(), texts.data());
    touchForm(cursor.get(), dbGetLinkFormValues(cursor.get()));
    if (std::memcmp(before, record, sizeof before) != 0) {
        std::abort(); // a write outside the link
    }

    if (dbFindField(cursor.get(), outOnly ? "OUT" : "INP") == 0) {
        touch(dbGetFieldText(cursor.get()), TEXT_BUFFER_SIZE);
    }
    return 0;
}
