// The definitions of a root as Python objects: record types and their field
// descriptions, menus, device choices and support, drivers and named tables.
// Descriptions never change once read, so they are handed out as snapshots;
// a record type stays a reference, for the records it holds.
#include "bindings.h"
#include "dbFieldTypes.h"
#include "dbNames.h"

#include <pybind11/stl.h>

#include <cstring>

namespace {

// Copies text out of a fixed-size array that may fill it with no terminator: strnlen stops at the
// first zero byte or at `limit`. With a limit of 4, "ab" followed by a zero gives 2 characters,
// and "abcd" with no zero after it gives 4.
modelText boundedText(const char* text, size_t limit) {
    return {std::string(text, strnlen(text, limit))};
}

// Copies a choice list into a snapshot. A null choice becomes an empty entry at its own place,
// because a choice's position is its index and dropping one would renumber those after it. The
// caller supplies the name, as the list carries none that is read here.
menuInfo menuOf(const choiceList& list, std::optional<modelText> name) {
    menuInfo menu;
    menu.name = std::move(name);
    for (const char* choice : list.choices) {
        menu.choices.push_back(optionalText(choice));
    }
    return menu;
}

// The description of a record type, or null when the table is absent, the index is out of range or
// the slot is empty. Index 0 is refused here, as in recordTypeName, while deviceMenu and
// recordMenus accept it. The root owns the result, so use it only while the root is held.
const typeDes* typeDescription(dbRoot* root, int recordTypeIndex) {
    if (!root->recDes || recordTypeIndex < 1 ||
        static_cast<size_t>(recordTypeIndex) >= root->recDes->types.size()) {
        return nullptr;
    }
    return root->recDes->types[static_cast<size_t>(recordTypeIndex)].get();
}

// The device choices of a record type, or null by the same three cases as typeDescription. The
// table is indexed directly by record type index; the sign is tested before the cast to size_t,
// which would turn -1 into a huge number.
const devMenu* deviceMenu(dbRoot* root, int recordTypeIndex) {
    if (!root->choiceDev || recordTypeIndex < 0 ||
        static_cast<size_t>(recordTypeIndex) >= root->choiceDev->types.size()) {
        return nullptr;
    }
    return root->choiceDev->types[static_cast<size_t>(recordTypeIndex)].get();
}

// The menus belonging to one record type, or null when it has none. A menu index has meaning only
// within the list returned here: index 0 of two record types can be two different menus.
const recMenus* recordMenus(dbRoot* root, int recordTypeIndex) {
    if (!root->choiceRec || recordTypeIndex < 0 ||
        static_cast<size_t>(recordTypeIndex) >= root->choiceRec->types.size()) {
        return nullptr;
    }
    return root->choiceRec->types[static_cast<size_t>(recordTypeIndex)].get();
}

// The menu a menu or device field takes its choices from, when there is one.
std::optional<menuInfo> fieldMenu(dbRoot* root, int recordTypeIndex, const fldDes& field) {
    // A negative menuIndex wraps to a huge value here, so the cases that use `index` also test the
    // sign of menuIndex itself. The conversion and device cases don't look at it.
    const auto index = static_cast<size_t>(field.menuIndex);
    switch (field.fieldType) {
    case DBF_MENU_GLOBAL:
        if (root->globalMenus && field.menuIndex >= 0 && index < root->globalMenus->menus.size() &&
            root->globalMenus->menus[index]) {
            // The names come from a fixed table of GLOBAL_MENU_COUNT entries, apart from the menus
            // the root holds. A menu past that table is still returned with its choices, just
            // without a name.
            return menuOf(*root->globalMenus->menus[index],
                          index < GLOBAL_MENU_COUNT ? optionalText(globalMenuNames[index])
                                                    : std::nullopt);
        }
        break;
    case DBF_MENU_CONVERT:
        if (root->convMenu) {
            // A root has a single conversion menu, so the field's menuIndex plays no part in the
            // choice.
            return menuOf(*root->convMenu, std::nullopt);
        }
        break;
    case DBF_MENU_RECORD:
        // Looked up through the record type first, then by menuIndex within that type's menus. A
        // missing type entry, an index out of range and an empty slot all end in None.
        if (const recMenus* menus = recordMenus(root, recordTypeIndex);
            menus != nullptr && field.menuIndex >= 0 && index < menus->menus.size() &&
            menus->menus[index]) {
            return menuOf(*menus->menus[index], std::nullopt);
        }
        break;
    case DBF_DEVICE:
        // A device field's choices depend on the record type alone. Only the texts go into the
        // menu; devicesOfType gives the link types and support modules under the same choice
        // indexes.
        if (const devMenu* devices = deviceMenu(root, recordTypeIndex); devices != nullptr) {
            menuInfo menu;
            for (const auto& option : devices->options) {
                // An empty option keeps its place, so that the position still equals the choice
                // index stored for a device.
                menu.choices.push_back(option ? optionalText(option->text) : std::nullopt);
            }
            return menu;
        }
        break;
    default:
        break;
    }
    // Reached by fields of other types and also by menu fields whose menu can't be found, so a
    // result of None doesn't prove that a field isn't a menu field.
    return std::nullopt;
}

// The name from the root's name table, or null for index 0, an index out of range or an entry
// without a name. That table is separate from the descriptions, so a type may have one and lack
// the other; callers choose their own fallback.
const char* recordTypeName(dbRoot* root, int index) {
    if (!root->recType || index < 1 || static_cast<size_t>(index) >= root->recType->names.size()) {
        return nullptr;
    }
    return root->recType->names[static_cast<size_t>(index)];
}

// Walks the fields with the library's cursor instead of indexing the description, so the library
// decides the order and which fields count as prompted. The use is held for the whole walk, since
// the cursor and every description read belong to the root.
std::vector<fieldInfo> fieldsOf(const recordTypeRef& type, bool promptedOnly) {
    rootHandle::use use(*type.handle);
    std::vector<fieldInfo> fields;
    ownedCursor cursor(use.root());
    // The cursor must stand on the record type before the first step; dbGotoFirstField picks a
    // field within that type.
    cursor->recTypeIndex = type.index;
    // Both calls need the same prompted flag, or the walk would start under one selection and go
    // on under another. The first non-zero status ends the loop, so a type where even the first
    // step fails gives an empty list.
    for (int32_t status = dbGotoFirstField(cursor.get(), promptedOnly ? 1 : 0); status == 0;
         status = dbGotoNextField(cursor.get(), promptedOnly ? 1 : 0)) {
        fields.push_back(describeField(use.root(), type.index, cursor->fieldIndex));
    }
    return fields;
}

// Searches the slots in index order and returns the first match. Names are compared without their
// trailing blanks, so a field stored as "VAL " is found by "VAL" but not by "VAL ". The comparison
// is exact, including upper and lower case.
fieldInfo fieldNamed(const recordTypeRef& type, const modelText& name) {
    rootHandle::use use(*type.handle);
    if (const typeDes* des = typeDescription(use.root(), type.index); des != nullptr) {
        for (size_t index = 0; index < des->fields.size(); ++index) {
            // Empty slots are skipped but still counted by `index`, which therefore remains the
            // true field index that describeField expects.
            if (des->fields[index] && fieldName(*des->fields[index]) == name.bytes) {
                return describeField(use.root(), type.index, static_cast<int>(index));
            }
        }
    }
    // Also reached when the record type has no description at all: the caller gets the same
    // KeyError as for an unknown field.
    throw py::key_error("no field " + name.bytes);
}

// Describes the link fields by link number, 0 to count - 1. The cursor turns each link number into
// a field index, which is what describeField takes; the two numberings are different.
std::vector<fieldInfo> linksOf(const recordTypeRef& type) {
    rootHandle::use use(*type.handle);
    std::vector<fieldInfo> links;
    ownedCursor cursor(use.root());
    cursor->recTypeIndex = type.index;
    const int32_t count = dbGetNLinks(cursor.get());
    for (int32_t link = 0; link < count; ++link) {
        // A link the cursor can't reach is left out, not entered as None. A count of zero or below
        // skips the loop and gives an empty list.
        if (dbGotoLink(cursor.get(), link) == 0) {
            links.push_back(describeField(use.root(), type.index, cursor->fieldIndex));
        }
    }
    return links;
}

// A type without menus gives an empty list, while an empty slot in an existing list gives None at
// its index. These menus carry no names, since only global menus have a name table.
std::vector<std::optional<menuInfo>> menusOfType(const recordTypeRef& type) {
    rootHandle::use use(*type.handle);
    std::vector<std::optional<menuInfo>> menus;
    if (const recMenus* own = recordMenus(use.root(), type.index); own != nullptr) {
        for (const auto& menu : own->menus) {
            menus.push_back(menu ? std::optional(menuOf(*menu, std::nullopt)) : std::nullopt);
        }
    }
    return menus;
}

// Joins two tables of the root that run in parallel: the choice texts and link types from the
// device menu, and the module names from the support list. Both are indexed by record type and
// then by choice. The device menu decides how many entries come back; surplus support names are
// ignored.
std::vector<std::optional<deviceChoiceInfo>> devicesOfType(const recordTypeRef& type) {
    rootHandle::use use(*type.handle);
    dbRoot* root = use.root();
    std::vector<std::optional<deviceChoiceInfo>> choices;
    const devMenu* devices = deviceMenu(root, type.index);
    if (devices == nullptr) {
        return choices;
    }
    const devSupList* support = nullptr;
    // The index can't be negative here, because deviceMenu has already returned null for that.
    // Only the upper bound needs a test, as the support table may be shorter than the device
    // menu's.
    if (root->devSup && static_cast<size_t>(type.index) < root->devSup->types.size()) {
        support = root->devSup->types[static_cast<size_t>(type.index)].get();
    }
    for (size_t choice = 0; choice < devices->options.size(); ++choice) {
        const auto& option = devices->options[choice];
        if (!option) {
            // An empty entry holds the place, so later choices keep their index and still pair
            // with the right support name.
            choices.emplace_back();
            continue;
        }
        deviceChoiceInfo info;
        info.text = optionalText(option->text);
        info.linkType = option->linkType;
        // The support list may be shorter than the choices. With three choices and two names, the
        // third keeps its text and link type and has no support module.
        if (support != nullptr && choice < support->names.size()) {
            info.support = optionalText(support->names[choice]);
        }
        choices.emplace_back(std::move(info));
    }
    return choices;
}

// The name is looked up on each call, since the reference stores only the handle and the index. A
// type without a name gives an empty text, not an error.
modelText typeName(const recordTypeRef& type) {
    rootHandle::use use(*type.handle);
    const char* name = recordTypeName(use.root(), type.index);
    return {name != nullptr ? std::string(name) : std::string()};
}

// Follows Python's rule for sequences: a negative index counts from the end. With 3 choices, -1
// becomes 2 and -3 becomes 0, while -4 becomes -1 and is refused, as is 3.
py::object menuChoice(const menuInfo& menu, py::ssize_t index) {
    const auto size = static_cast<py::ssize_t>(menu.choices.size());
    if (index < 0) {
        index += size;
    }
    if (index < 0 || index >= size) {
        throw py::index_error("menu choice index out of range");
    }
    const auto& choice = menu.choices[static_cast<size_t>(index)];
    // None here means an empty entry at a valid index; an index outside the menu has already
    // raised IndexError.
    return choice ? py::cast(*choice) : py::none();
}

} // namespace

// Keeps a null pointer apart from an empty string: null becomes None in Python, "" an empty text.
// The text must end in a zero byte; fixed-size arrays go through boundedText or fieldName instead.
std::optional<modelText> optionalText(const char* text) {
    return text != nullptr ? std::optional<modelText>(modelText{text}) : std::nullopt;
}

// Reads at most one byte less than the array holds, leaving the last for the terminator, then
// strips trailing blanks. "VAL " gives "VAL" and a name of blanks alone gives an empty string;
// leading blanks stay. Lookup and display both go through this function, so the name shown is the
// name fieldNamed accepts.
std::string fieldName(const fldDes& field) {
    std::string name(field.fldName, strnlen(field.fldName, sizeof field.fldName - 1));
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    return name;
}

// The index must lie within the declared field count and within the slots actually held, since the
// two are separate values. Null also covers a missing type description and an empty slot.
const fldDes* fieldDescription(dbRoot* root, int recordTypeIndex, int fieldIndex) {
    const typeDes* des = typeDescription(root, recordTypeIndex);
    if (des == nullptr || fieldIndex < 0 || fieldIndex >= des->nFields ||
        static_cast<size_t>(fieldIndex) >= des->fields.size()) {
        return nullptr;
    }
    return des->fields[static_cast<size_t>(fieldIndex)].get();
}

// Copies one description into a fieldInfo that needs nothing more from the root. It works on a
// bare root pointer and takes no use of its own, so the caller must hold one throughout.
fieldInfo describeField(dbRoot* root, int recordTypeIndex, int fieldIndex) {
    const fldDes* field = fieldDescription(root, recordTypeIndex, fieldIndex);
    if (field == nullptr) {
        // Callers pass indexes they got from the cursor or from a filled slot, so a miss is a
        // broken assumption in this module, not bad input from a script; hence logic_error and not
        // KeyError.
        throw std::logic_error("no such field description");
    }
    fieldInfo info;
    const char* type = recordTypeName(root, recordTypeIndex);
    info.recordType = {type != nullptr ? type : ""};
    info.index = static_cast<int16_t>(fieldIndex);
    info.name = {fieldName(*field)};
    // Unlike the name, the prompt may use the full width of its array, and its trailing blanks are
    // kept.
    info.prompt = boundedText(field->prompt, sizeof field->prompt);
    info.promptGroup = field->promptGroup;
    info.fieldType = field->fieldType;
    info.size = field->size;
    info.offset = field->offset;
    info.special = field->special;
    info.ppFlag = field->ppFlag;
    info.menuIndex = field->menuIndex;
    info.hexBase = field->hexBase;
    info.interest = field->interest;
    info.accessLevel = field->accessLevel;
    // Raw bytes taken by length, not as a C string: a zero byte inside the value must not cut it
    // short.
    info.initial.assign(reinterpret_cast<const char*>(field->initial), sizeof field->initial);
    // Resolved now, while the root is held, so that the Python object can show its choices later
    // without going back to the root.
    info.menu = fieldMenu(root, recordTypeIndex, *field);
    return info;
}

// Takes the caller's use by reference, so the root is already held on entry. Each reference
// returned also gets the shared handle, which keeps the rootHandle object alive as long as Python
// holds the record type.
std::vector<recordTypeRef> recordTypesOf(const std::shared_ptr<rootHandle>& handle,
                                         rootHandle::use& use) {
    std::vector<recordTypeRef> types;
    ownedCursor cursor(use.root());
    for (int32_t status = dbFirstRecType(cursor.get()); status == 0;
         status = dbNextRecType(cursor.get())) {
        // Slots without a name are passed over, so a type's position in this list need not equal
        // its record type index; the index comes from the cursor.
        if (dbGetRecTypeName(cursor.get()) != nullptr) {
            types.push_back({handle, cursor->recTypeIndex});
        }
    }
    return types;
}

void bindModel(py::module_& /*module*/, moduleClasses& classes) {
    classes.root
        .def(
            "record_types",
            [](const std::shared_ptr<rootHandle>& handle) {
                // Held until the list is complete; recordTypesOf works under this use and doesn't
                // take another.
                rootHandle::use use(*handle);
                return recordTypesOf(handle, use);
            },
            "The record types, in record type index order (empty slots left out).")
        .def(
            "record_type",
            [](const std::shared_ptr<rootHandle>& handle, const modelText& name) {
                rootHandle::use use(*handle);
                ownedCursor cursor(use.root());
                // A successful lookup leaves the cursor on the type found, and the index is read
                // from there. Any non-zero status is reported as KeyError.
                if (dbLookupRecType(cursor.get(), name.bytes.c_str()) != 0) {
                    throw py::key_error("no record type " + name.bytes);
                }
                return recordTypeRef{handle, cursor->recTypeIndex};
            },
            py::arg("name"), "The record type of that exact name; KeyError when there is none.")
        .def_property_readonly(
            "global_menus",
            [](rootHandle& handle) {
                rootHandle::use use(handle);
                std::vector<std::optional<menuInfo>> menus;
                // Without a global menu table the list is empty; None appears only for an empty
                // slot within a table.
                if (use.root()->globalMenus) {
                    const auto& all = use.root()->globalMenus->menus;
                    for (size_t index = 0; index < all.size(); ++index) {
                        if (!all[index]) {
                            menus.emplace_back();
                            continue;
                        }
                        // The same rule for names as in fieldMenu, so a menu reached through a
                        // field and through this list has the same name.
                        menus.emplace_back(
                            menuOf(*all[index], index < GLOBAL_MENU_COUNT
                                                    ? optionalText(globalMenuNames[index])
                                                    : std::nullopt));
                    }
                }
                return menus;
            },
            "The global menus by global menu index, each named as the menu extractor "
            "names it; None for an empty entry.")
        .def_property_readonly(
            "conversion_menu",
            [](rootHandle& handle) -> std::optional<menuInfo> {
                rootHandle::use use(handle);
                if (!use.root()->convMenu) {
                    return std::nullopt;
                }
                return menuOf(*use.root()->convMenu, std::nullopt);
            },
            "The conversion menu, or None when the file has none.")
        .def_property_readonly(
            "drivers",
            [](rootHandle& handle) {
                rootHandle::use use(handle);
                std::vector<std::optional<modelText>> names;
                if (use.root()->drvTable) {
                    for (const char* name : use.root()->drvTable->names) {
                        names.push_back(optionalText(name));
                    }
                }
                return names;
            },
            "The driver table's names in file order; None for an empty entry.")
        .def_property_readonly(
            "tables",
            [](rootHandle& handle) {
                rootHandle::use use(handle);
                std::vector<std::optional<namedTableInfo>> tables;
                if (use.root()->valTables) {
                    for (const auto& table : use.root()->valTables->tables) {
                        if (!table) {
                            tables.emplace_back();
                            continue;
                        }
                        // Only the name and the item count are copied; the items themselves aren't
                        // offered.
                        tables.push_back(namedTableInfo{optionalText(table->name), table->count});
                    }
                }
                return tables;
            },
            "The named tables in file order; None for an empty entry.")
        .def_property_readonly(
            "summary",
            [](rootHandle& handle) {
                rootHandle::use use(handle);
                return optionalText(use.root()->sdrSum);
            },
            "The text of the file's summary section, or None.");

    // A record type is a live reference: its name, size, fields, links, menus and device choices
    // are read from the root at each access under a use of the handle. Its index, == and hash need
    // only the reference itself.
    classes.recordType.def_property_readonly("name", &typeName, "The record type's name.")
        .def_readonly("index", &recordTypeRef::index, "The record type index (1 and up).")
        .def_property_readonly(
            "record_size",
            [](const recordTypeRef& type) -> std::optional<int> {
                rootHandle::use use(*type.handle);
                const typeDes* des = typeDescription(use.root(), type.index);
                return des != nullptr ? std::optional<int>(des->recSize) : std::nullopt;
            },
            "Bytes of one record's data, or None without a description.")
        .def("fields", &fieldsOf, py::arg("prompted") = false,
             "The field descriptions in field order; with prompted=True only those with "
             "a prompt group.")
        .def("field", &fieldNamed, py::arg("name"),
             "The description of the field of that name (without blank padding); "
             "KeyError when there is none.")
        .def_property_readonly("links", &linksOf, "The link fields' descriptions, in link order.")
        .def_property_readonly("menus", &menusOfType,
                               "The record type's own menus by menu index; None for an empty "
                               "entry.")
        .def_property_readonly("device_choices", &devicesOfType,
                               "The device choices by choice index, each with its support "
                               "module; None for an empty entry.")
        .def(
            "__eq__",
            [](const recordTypeRef& type, const py::object& other) {
                // Comparing with an object of another class gives False instead of raising, so
                // mixed lists and dict keys work.
                if (!py::isinstance<recordTypeRef>(other)) {
                    return false;
                }
                const auto& that = other.cast<const recordTypeRef&>();
                // The handle is compared by identity, not by content: types of the same name and
                // index from two separately opened roots are unequal.
                return type.handle == that.handle && type.index == that.index;
            },
            py::arg("other"), "The same record type of the same root.")
        .def(
            "__hash__",
            [](const recordTypeRef& type) {
                // Built from the same two values that == compares, so equal types hash alike. The
                // handle's address can't be reused while a reference exists, because the reference
                // keeps the handle alive.
                return py::hash(
                    py::make_tuple(reinterpret_cast<uintptr_t>(type.handle.get()), type.index));
            },
            "A hash agreeing with ==.")
        .def(
            "__repr__",
            [](const recordTypeRef& type) {
                // No use is taken here, because typeName takes its own.
                return modelText{"<RecordType " + typeName(type).bytes + ">"};
            },
            "The record type's name in angle brackets.");

    // These members read the fieldInfo snapshot or work something out from its type code. None
    // takes a use of the root, unlike the record type's members.
    classes.field
        .def_readonly("record_type", &fieldInfo::recordType,
                      "Name of the record type the field belongs to.")
        .def_readonly("index", &fieldInfo::index, "Field index within the record type.")
        .def_readonly("name", &fieldInfo::name, "The field's name, without blank padding.")
        .def_readonly("prompt", &fieldInfo::prompt, "The prompt text.")
        .def_readonly("group", &fieldInfo::promptGroup,
                      "The prompt group, 1 to 25; 0 when not offered for prompting.")
        .def_readonly("type", &fieldInfo::fieldType, "The field type code (DBF_*).")
        .def_property_readonly(
            "type_name",
            [](const fieldInfo& field) { return optionalText(fieldTypeCodeName(field.fieldType)); },
            "The field type code's name (\"DBF_MENU_GLOBAL\"), or None for an unknown code.")
        .def_property_readonly(
            "field_class", [](const fieldInfo& field) { return dbFieldClassOf(field.fieldType); },
            "The field class (FLDCLASS_*) of its type.")
        .def_property_readonly(
            "is_link", [](const fieldInfo& field) { return dbIsLinkFieldType(field.fieldType); },
            "Whether the field holds a link (input, output or forward).")
        .def_readonly("size", &fieldInfo::size, "Size of the value in bytes.")
        .def_readonly("offset", &fieldInfo::offset, "Offset of the value in the record's data.")
        .def_readonly("special", &fieldInfo::special, "The special-handling code (SPC_*).")
        .def_readonly("pp_flag", &fieldInfo::ppFlag, "Non-zero: process passive.")
        .def_readonly("menu_index", &fieldInfo::menuIndex, "The menu of a menu field.")
        .def_readonly("hex_base", &fieldInfo::hexBase, "Non-zero: integers shown in hexadecimal.")
        .def_readonly("interest", &fieldInfo::interest, "The interest level.")
        .def_readonly("access_level", &fieldInfo::accessLevel, "The access security level.")
        .def_property_readonly(
            "initial", [](const fieldInfo& field) { return py::bytes(field.initial); },
            "The 8 bytes of the initial value, as the file holds them.")
        .def_readonly("menu", &fieldInfo::menu,
                      "The menu of a menu field (the device choices of a device field), or None.")
        .def(
            "__repr__",
            [](const fieldInfo& field) {
                const char* type = fieldTypeCodeName(field.fieldType);
                // An unknown type code is shown as its number, so the text still tells what the
                // file held.
                return modelText{"<Field " + field.recordType.bytes + "." + field.name.bytes + " " +
                                 (type != nullptr ? type : std::to_string(field.fieldType)) + ">"};
            },
            "Record type, name and field type.");

    classes.menu.def_readonly("name", &menuInfo::name, "A global menu's name, else None.")
        .def_readonly("choices", &menuInfo::choices,
                      "The choice texts by index; None for an empty entry.")
        .def(
            "__len__", [](const menuInfo& menu) { return menu.choices.size(); },
            "The number of choices.")
        .def("__getitem__", &menuChoice, py::arg("index"), "The choice text at that index.")
        .def(
            "__iter__", [](const menuInfo& menu) { return py::iter(py::cast(menu.choices)); },
            "The choice texts in index order.")
        .def(
            "__repr__",
            [](const menuInfo& menu) {
                // The blank is part of the name, so a menu without one reads "<Menu of 3 choices>"
                // with no double space. The count includes empty entries, as __len__ does.
                const std::string name = menu.name ? " " + menu.name->bytes : std::string();
                return modelText{"<Menu" + name + " of " + std::to_string(menu.choices.size()) +
                                 " choices>"};
            },
            "Name and size.");

    classes.deviceChoice.def_readonly("text", &deviceChoiceInfo::text, "The choice text.")
        .def_readonly("link_type", &deviceChoiceInfo::linkType,
                      "The link type an INP or OUT link takes with this device.")
        .def_property_readonly(
            "link_type_name",
            [](const deviceChoiceInfo& choice) {
                return optionalText(linkTypeName(choice.linkType));
            },
            "The link type's name (\"VME_IO\"), or None for a code without one.")
        .def_readonly("support", &deviceChoiceInfo::support,
                      "The device support module of the choice, or None.")
        .def(
            "__repr__",
            [](const deviceChoiceInfo& choice) {
                // A choice without a text is shown with an empty one; reading the missing value
                // directly would throw from a repr.
                return modelText{"<DeviceChoice " + choice.text.value_or(modelText{}).bytes + ">"};
            },
            "The choice text.");

    classes.namedTable.def_readonly("name", &namedTableInfo::name, "The table's name.")
        .def_readonly("count", &namedTableInfo::count, "The number of items it holds.")
        .def(
            "__repr__",
            [](const namedTableInfo& table) {
                return modelText{"<NamedTable " + table.name.value_or(modelText{}).bytes + ">"};
            },
            "The table's name.");
}
