// Generated sites for property tests: random definitions of every kind, one
// summary, and record sections placed after the summary, one per record type
// in ascending record type index with the images in name order, as a saved
// database lays them out. Built on the builder alone, like everything here.
//
//   std::mt19937 random(seed);                        // std::mt19937: the same on every platform
//   kymsdr::site site = kymsdr::randomSite(random);
//   kymsdr::siteRecords records;                      // record type index -> name -> image
//   records[1]["ai1"] = kymsdr::randomImage(*site.types[1], "ai1", random);
//   kymsdr::fileBuilder file;
//   kymsdr::addDefinitions(file, site);
//   kymsdr::addRecordSections(file, site, records);
#pragma once

#include "kymsdrBuilder.h"

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kymsdr {

// Field type codes the generator uses, numbered as the file numbers them.
enum : int16_t {
    siteString = 0,
    siteDouble = 8,
    siteMenuGlobal = 10,
    siteDevice = 13,
    siteInlink = 14,
    siteFwdlink = 16
};

// One record type of a site: its name and description. Field 0 is "NAME", the
// record's name (29 bytes at offset 0); the others lie after it, inside recSize.
struct siteRecordType {
    std::string name{};
    recordTypeSpec layout{};
};

struct site {
    // By record type index; slot 0 is never a record type, and an empty
    // slot has neither name nor description.
    std::vector<std::optional<siteRecordType>> types{};
    menuList globalMenus{};
    textList convMenu{};
    recordMenusTable recordMenus{};
    deviceChoiceTable deviceChoices{};
    deviceSupportTable deviceSupport{};
    textList drivers{};
    std::string summary{};
};

// The records of a site: record type index -> record name -> data image.
using siteRecords = std::map<int16_t, std::map<std::string, byteVector>>;

// Below n (n > 0), from the raw output of the generator.
uint32_t below(std::mt19937& random, uint32_t n);

// A site of one to four record types with fields of every kind of width.
site randomSite(std::mt19937& random);
// A record name of 1 to 28 characters, none a period.
std::string randomRecordName(std::mt19937& random);
// A data image of the record type: the name and its NUL, random bytes elsewhere.
byteVector randomImage(const siteRecordType& type, std::string_view name, std::mt19937& random);
// Width in bytes of a field's value in a record's data.
int fieldWidth(const fieldSpec& field);

// Appends the definition sections of the site and its summary.
void addDefinitions(fileBuilder& file, const site& site);
// Appends one record section per record type of records, ascending by index,
// with its images in name order; an empty set of images gives a section
// holding none. A record type without description takes recSize 0.
void addRecordSections(fileBuilder& file, const site& site, const siteRecords& records);

} // namespace kymsdr
