// Writes seed files for the ASCII reader's fuzz target into the directory
// given as the argument: the forms the tools never write (escapes, comments,
// carriage returns, statements mixed in one file) and the refusals. The
// committed corpus holds outputs of the sample site.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: %s seed_directory\n", argv[0]);
        return 1;
    }
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"mixed", "# a hand-made file\r\nmenu(m) {\r\n\tchoice(m_a,\"say \\\"a\\\"\")\r\n}\r\n"
                  "driver(drvA)device(ai,CONSTANT,devAiSoft,\"Soft\\\\Channel\")\n"
                  "recordtype(ai) { include \"dbCommon.dbd\" field(VAL,DBF_DOUBLE) {\n"
                  "prompt(\"v\") promptgroup(GUI_INPUTS) asl(ASL0) special(105) pp(TRUE)\n"
                  "base(HEX) interest(2) size(40) menu(menuYesNo) extra(\"char\tx[4]\")\n"
                  "initial(\"1e-3\") initial(\"2\") } }\n"
                  "field(NAME,DBF_STRING) { size(29) }\n"
                  "record(ai,\"a:b\") { field(INP,\"#C0 S4 @\") field(A,word) }\n"},
        {"wordBytes", "driver(aZ09_-+:.[]<>;)"},
        {"stringCrossesLine", "menu(m) {\n\tchoice(m_a,\"a\nb\")\n}\n"},
        {"stringNotClosed", "driver(\"a\\"},
        {"strayByte", "driver(a)\x01\xff"},
        {"cutShort", "\trecord(ai,\"r\") {\n\t\tfield(A,\"1\""},
    };
    const std::string directory = argv[1];
    for (const auto& [name, text] : seeds) {
        std::string path = directory;
        path += '/';
        path += name;
        std::ofstream out(path, std::ios::binary);
        out << text;
        if (!out) {
            (void)std::fprintf(stderr, "cannot write seed %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
