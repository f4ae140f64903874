// The header scan in-process: which piece of the header declares a field, the
// reports, and the text that goes into the extra line.
#include "headerScan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Pads the name to four characters as in a stored field description: "VAL" becomes "VAL ", while
// "PACT" stays as it is. The padding is why reports on short names show two blanks.
fldDes noAccessField(const char* name) {
    fldDes field{};
    (void)std::snprintf(field.fldName, sizeof field.fldName, "%-4s", name);
    field.fieldType = DBF_NOACCESS;
    return field;
}

// A header held in memory, with its reports captured.
class headerText {
  public:
    // The size limit is a parameter so that a test can reach it with a few bytes.
    explicit headerText(const std::string& content, const char* name = "xxRecord.h",
                        size_t sizeLimit = headerSizeLimit)
        : stream_(withContent(content)), messages_(open_memstream(&messageBuffer_, &messageSize_)),
          header_(stream_, name, messages_, sizeLimit) {}
    // The message stream is closed before its buffer is freed, because closing may still write to
    // the buffer. open_memstream leaves freeing the buffer to the caller, and the streams are
    // closed here, not by headerFile.
    ~headerText() {
        (void)std::fclose(stream_);
        (void)std::fclose(messages_);
        std::free(messageBuffer_);
    }

    headerDeclaration find(const char* fieldName) {
        return findHeaderDeclaration(header_, noAccessField(fieldName));
    }
    // The buffer pointer and the size are valid only after a flush or a close. The text holds the
    // reports of all lookups made so far, not just the last one.
    std::string messages() {
        (void)std::fflush(messages_);
        return std::string(messageBuffer_, messageSize_);
    }

  private:
    // The scan reads from a FILE, so the text goes through a temporary file. Writing by size keeps
    // embedded NUL bytes, and without the rewind reading would start at the end of the text.
    static FILE* withContent(const std::string& content) {
        FILE* stream = std::tmpfile();
        (void)std::fwrite(content.data(), 1, content.size(), stream);
        std::rewind(stream);
        return stream;
    }

    // The order of these members matters, since they are initialised in this order. The buffer and
    // size must be set before open_memstream receives their addresses, or their initialisers would
    // run after it, and header_ comes last because it is given both streams.
    FILE* stream_;
    char* messageBuffer_ = nullptr;
    size_t messageSize_ = 0;
    FILE* messages_;
    headerFile header_;
};

struct lookupCase {
    const char* what;
    std::string header;
    const char* field;
    std::optional<std::string> line; // the declaration piece, or none
};

class declarationLookup : public testing::TestWithParam<lookupCase> {};

// The returned line is compared as a whole, with its leading tab and line break, because cutting
// out the declaration is left to declarationText.
TEST_P(declarationLookup, findsTheFirstWholeWordAfterTheStructLine) {
    const lookupCase& c = GetParam();
    headerText header(c.header);
    const headerDeclaration found = header.find(c.field);
    if (!c.line) {
        EXPECT_EQ(found.status, declarationStatus::none);
    } else {
        EXPECT_EQ(found.status, declarationStatus::found);
        EXPECT_EQ(found.line, *c.line);
    }
}

// Fills one piece exactly, so the text appended to it starts the next piece. The character is
// neither a letter nor a digit and cannot extend a word.
const std::string pad79(79, '#');

// The header is read in pieces of at most 79 characters, ended earlier by a line break. After 77
// filler characters, "pact;" is split into "pa" and "ct;" and is missed; after 75 it fits, and the
// line break becomes the next piece. The name is searched in lower case, and only letters and
// digits extend a word: pactx and xpact are rejected, pact_x is accepted. A "Created Pad" note
// hides a field when it follows the counting occurrence, not when it precedes it.
INSTANTIATE_TEST_SUITE_P(
    headerScan, declarationLookup,
    testing::Values(
        lookupCase{"tab and semicolon", "struct aiRecord {\n\tunsigned char\tpact;\t/* x */\n}\n",
                   "PACT", "\tunsigned char\tpact;\t/* x */\n"},
        lookupCase{"longer words do not count",
                   "struct r {\n\tint pactx;\n\tint xpact;\n\tint pact_x;\n", "PACT",
                   "\tint pact_x;\n"},
        lookupCase{"a later occurrence on the same line counts", "struct r {\n\tint xpact, pact;\n",
                   "PACT", "\tint xpact, pact;\n"},
        lookupCase{"lines before the struct line and the struct line itself are skipped",
                   "#define pact 1\nstruct pact {\n\tshort pact;\n", "PACT", "\tshort pact;\n"},
        lookupCase{"struct needs its blank", "structure {\n\tint pact;\nstruct r {\n\tlong pact;\n",
                   "PACT", "\tlong pact;\n"},
        lookupCase{"padding blanks are not searched", "struct r {\n\tdouble val;\n", "VAL",
                   "\tdouble val;\n"},
        lookupCase{"the header's case is kept", "struct r {\n\tdouble VAL;\n\tdouble Val;\n", "VAL",
                   std::nullopt},
        lookupCase{"the end of a line without line break is a boundary", "struct r {\nint pact",
                   "PACT", "int pact"},
        lookupCase{"not in the header", "struct r {\n\tint other;\n", "PACT", std::nullopt},
        lookupCase{"a created pad is left out", "struct r {\n\tchar pad0[3]; /* Created Pad */\n",
                   "PAD0", std::nullopt},
        lookupCase{"a pad note before the name does not count",
                   "struct r {\n/* Created Pad */ char pad0;\n", "PAD0",
                   "/* Created Pad */ char pad0;\n"},
        lookupCase{"pad note after a rejected and before the counting occurrence",
                   "struct r {\nint pad0x; /* Created Pad */ int pad0;\n", "PAD0",
                   "int pad0x; /* Created Pad */ int pad0;\n"},
        // 79 characters make one piece; the second piece of a long line is a line of its own.
        lookupCase{"a declaration in the second piece of a long line",
                   "struct r {\n" + pad79 + "\tint pact; /* x */\n", "PACT",
                   "\tint pact; /* x */\n"},
        lookupCase{"an occurrence cut by the piece boundary is not found",
                   "struct r {\n" + std::string(77, '#') + "pact;\n", "PACT", std::nullopt},
        lookupCase{"the line break after 79 characters is a piece of its own",
                   "struct r {\n" + std::string(75, '#') + "pact\n", "PACT",
                   std::string(75, '#') + "pact"},
        lookupCase{"struct cut by the piece boundary is not the struct line",
                   std::string(76, '#') + "struct a {\n\tint pact;\nstruct b {\n\tlong pact;\n",
                   "PACT", "\tlong pact;\n"},
        lookupCase{"a piece ends at its first NUL",
                   std::string("struct r {\nint x;\0 pact\nint pact;\n", 34), "PACT",
                   "int pact;\n"},
        lookupCase{"names with other characters are searched as text",
                   "struct r {\n\tint xa_b;\n\tint _a_b;\n", "A_B", "\tint _a_b;\n"},
        lookupCase{"an empty search text needs no letter or digit around it", "struct r {\nabc\n",
                   " VAL", "abc\n"}),
    [](const testing::TestParamInfo<lookupCase>& info) {
        // Blanks and punctuation become underscores to give a valid test name, so the descriptions
        // must remain distinct after that.
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
        }
        return name;
    });

TEST(headerScan, reportsAMissingFieldWithItsStoredName) {
    headerText header("struct r {\n\tint other;\n", "aiRecord.h");
    EXPECT_EQ(header.find("VAL").status, declarationStatus::none);
    EXPECT_EQ(header.messages(), "field VAL  not found in aiRecord.h\n");
}

// A pad and a missing field return the same status. The empty message is what tells them apart.
TEST(headerScan, aPadIsLeftOutSilently) {
    headerText header("struct r {\n\tchar pad0; /* Created Pad */\n");
    EXPECT_EQ(header.find("PAD0").status, declarationStatus::none);
    EXPECT_EQ(header.messages(), "");
}

// The last text shows that "structure" does not pass for a struct line: the blank after "struct"
// is required. The refusal comes even where pact is declared.
TEST(headerScan, aHeaderWithoutStructLineIsRefused) {
    for (const std::string content : {"", "int pact;\n", "structure pact;\n"}) {
        headerText header(content, "aiRecord.h");
        EXPECT_EQ(header.find("PACT").status, declarationStatus::notIncludeFile) << content;
        EXPECT_EQ(header.messages(), "Does not appear to be include fileaiRecord.h\n");
    }
}

// BBBB stands above AAAA but is asked for second, so a scan that went on from the last match would
// miss it. The single message at the end shows that the earlier lookups all succeeded.
TEST(headerScan, everyLookupStartsAgainFromTheTop) {
    headerText header("struct r {\n\tint bbbb;\n\tint aaaa;\n\tint a.b;\n");
    EXPECT_EQ(header.find("AAAA").line, "\tint aaaa;\n");
    EXPECT_EQ(header.find("BBBB").line, "\tint bbbb;\n");
    EXPECT_EQ(header.find("A.B").line, "\tint a.b;\n");
    EXPECT_EQ(header.find("AAAA").line, "\tint aaaa;\n");
    EXPECT_EQ(header.find("CCCC").status, declarationStatus::none);
    EXPECT_EQ(header.messages(), "field CCCC not found in xxRecord.h\n");
}

TEST(headerScan, aHeaderThatCannotBeReadFailsTheLookup) {
    // On Linux fopen accepts a directory for reading and the read itself then fails, which a
    // temporary file could not provide. The test therefore sets up its own streams.
    FILE* directory = std::fopen(".", "r");
    ASSERT_NE(directory, nullptr);
    char* buffer = nullptr;
    size_t size = 0;
    FILE* messages = open_memstream(&buffer, &size);
    headerFile header(directory, "inc", messages);
    EXPECT_EQ(findHeaderDeclaration(header, noAccessField("PACT")).status,
              declarationStatus::readError);
    (void)std::fclose(messages);
    // Closing the stream has completed the buffer, so no flush is needed here, and the buffer is
    // freed after this comparison.
    EXPECT_EQ(std::string(buffer, size), "Error reading file inc\n");
    std::free(buffer);
    (void)std::fclose(directory);
}

TEST(headerScan, aHeaderBeyondTheSizeLimitIsRefused) {
    const std::string content = "struct r {\n\tint pact;\n"; // 22 bytes
    // The limit is inclusive: 22 bytes pass under a limit of 22, and the same text is refused
    // under 21. The refusal has the same status as a failed read, so the message carries the
    // difference.
    headerText atTheLimit(content, "xx.h", content.size());
    EXPECT_EQ(atTheLimit.find("PACT").line, "\tint pact;\n");
    EXPECT_EQ(atTheLimit.messages(), "");

    headerText beyond(content, "xx.h", content.size() - 1);
    EXPECT_EQ(beyond.find("PACT").status, declarationStatus::readError);
    EXPECT_EQ(beyond.messages(),
              "quernel: header xx.h is larger than 21 bytes, which no record type header is: "
              "refused\n");
}

// Leading blanks and tabs are dropped and the text ends before the first semicolon, so "double
// val; ; x" gives "double val". Without a semicolon a trailing comment stays, and only the line
// end goes, be it a line feed alone or with a carriage return.
TEST(declarationText, takesTheDeclarationUpToItsSemicolon) {
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {"\tunsigned char\tpact;\t/* active */\n", "unsigned char\tpact"},
        {"  \t double val; ; x\n", "double val"},
        {"int x;", "int x"},
        {"\tint pact\n", "int pact"}, // no semicolon: the line without its line end
        {"\tint pact /* a */\r\n", "int pact /* a */"},
        {"\t \n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(declarationText(c.line), c.text) << c.line;
    }
}

} // namespace
