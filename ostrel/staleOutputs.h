// What the output folder holds that this run did not write. Stale are:
//   - a regular file or symbolic link named like an output (*.dbd, *.db)
//     that this run did not try to write: an earlier run's output of a
//     record type whose header is gone, of a report not given this time, or
//     a file the site put there. An output this run tried and failed keeps
//     its earlier file on purpose and is listed as failed instead;
//   - the partial folder (.ostrel-partial-*) of a run that did not end.
// The manifest, the lock file and any other file are never stale.
//
// Pruning removes only what the program itself left: a stale file that an
// earlier run's manifest lists (as written, or as stale and carried forward
// with the digest it had when written) with the digest the file still has, and the partial folders,
// which only the program makes and which no other run uses while this one holds the lock.
#pragma once

#include "fileSystem.h"
#include "outcome.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// The files an earlier run wrote, by name, with their digests, as its
// manifest text says; empty for a manifest that cannot be read or that has
// no digests (a format before digests).
std::map<std::string, std::string> outputsKnownFrom(const std::string& manifestText);

// The stale entries of `folder`, sorted by name. `tried` holds the names of
// the outputs this run wrote or tried to write, `ownPartialFolder` the name of
// this run's partial folder, `known` what outputsKnownFrom gave.
std::vector<staleEntry> findStale(const std::filesystem::path& folder,
                                  const std::set<std::string>& tried,
                                  const std::string& ownPartialFolder,
                                  const std::map<std::string, std::string>& known);

// Removes every stale entry that the program left (see above), marking it
// removed; a removal that fails is said in `problems`. The caller makes the
// removals durable with the folder's sync.
void pruneStale(const std::filesystem::path& folder, std::vector<staleEntry>& stale,
                const outputFileSystem& files, std::vector<std::string>& problems);
