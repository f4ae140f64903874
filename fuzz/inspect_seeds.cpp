// Writes seed files for the inspector's fuzz target into the directory given
// as the argument: the complete fixture file, records after it, and the same
// file damaged in several places at once, so that mutations start on both
// sides of the walk's decisions.
#include "kymsdrBuilder.h"
#include "kymsdrFixtures.h"

#include <cstdio>
#include <string>

namespace {

using namespace kymsdr;

fileBuilder withRecords() {
    fileBuilder file = fixture::completeFile();
    recordImage ai(fixture::aiType().recSize);
    ai.name("ai1");
    recordImage again(fixture::aiType().recSize);
    again.name("ai1");
    file.records(fixture::aiIndex, fixture::aiType().recSize, {ai.bytes(), again.bytes()});
    return file;
}

fileBuilder damagedInPlaces() {
    fileBuilder file = fixture::completeFile();
    file.drivers({"drvSecond"});                           // a second driver table
    file.last().body.patchU32(4, file.last().body.size()); // ... whose names lie outside it
    file.raw(13, {0, 0, 0, 0});                            // a type without a handler
    file.summary("another summary");                       // disagrees with the first
    file.trailing({1, 2, 3});
    return file;
}

fileBuilder untrustedHeader() {
    fileBuilder file = fixture::completeFile();
    file.drivers({"drvLast"});
    file.last().length = 1 << 20; // beyond the end of the file
    return file;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: inspect_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    const std::pair<const char*, fileBuilder> seeds[] = {
        {"complete", fixture::completeFile()},
        {"misaligned", fixture::completeFile(true)},
        {"records", withRecords()},
        {"damaged", damagedInPlaces()},
        {"untrusted", untrustedHeader()},
    };
    for (const auto& [name, file] : seeds) {
        if (!file.writeTo(directory + "/" + name)) {
            (void)std::fprintf(stderr, "inspect_seeds: cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
