// Menus and choices: a menu or device field's value is an index into the
// choices of its menu; these operations list, count, read and store it.
//
// Counts of a missing menu differ by kind of menu, as callers have long relied
// on: -1 for a menu of the whole root (a global menu, the conversion menu), 0
// for a record type's own menus and device choices. A stored index always fits
// the field's 16 bits: a menu with more choices than that cannot be chosen past
// the 65536th.
#include "dbStaticSource.h"
#include "values/fieldValue.h"

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Entry index of a table of count entries, or null. Every index on the way
// (a field's menuIndex, the cursor's record type index) is a signed 16-bit
// number widened with its sign and compared unsigned with its table's count,
// so a negative index never names an entry; an absent table, an index not
// below the count or an empty entry means none.
template <typename T>
const T* entryAt(const std::vector<std::unique_ptr<T>>& entries, uint32_t count, int16_t index) {
    const auto at = static_cast<uint32_t>(static_cast<int32_t>(index));
    if (at >= count || at >= entries.size()) {
        return nullptr;
    }
    return entries[at].get();
}

bool isChoiceField(const fldDes* field) {
    return field->fieldType >= DBF_MENU_GLOBAL && field->fieldType <= DBF_DEVICE;
}

// The number of choices of the current field's menu, or -1 when it has none.
int64_t choiceCount(const dbCursor* cursor) {
    if (cursor->fldDes->fieldType == DBF_DEVICE) {
        const devMenu* menu = dbRecordTypeDevices(cursor);
        return menu != nullptr ? int64_t{menu->count} : -1;
    }
    const choiceList* menu = dbFieldMenu(cursor);
    return menu != nullptr ? int64_t{menu->count} : -1;
}

// What a found menu without choices returns, so that null always means no menu.
constexpr const char* noChoices[1] = {nullptr};

} // namespace

const choiceList* dbFieldMenu(const dbCursor* cursor) {
    const fldDes* field = cursor->fldDes;
    const dbRoot* root = cursor->root;
    if (field == nullptr) {
        return nullptr;
    }
    switch (field->fieldType) {
    case DBF_MENU_GLOBAL:
        if (const globalMenuTable* menus = root->globalMenus.get()) {
            return entryAt(menus->menus, menus->count, field->menuIndex);
        }
        return nullptr;
    case DBF_MENU_CONVERT:
        return root->convMenu.get();
    case DBF_MENU_RECORD:
        if (const recMenusTable* types = root->choiceRec.get()) {
            if (const recMenus* menus = entryAt(types->types, types->count, cursor->recTypeIndex)) {
                return entryAt(menus->menus, menus->count, field->menuIndex);
            }
        }
        return nullptr;
    default:
        return nullptr;
    }
}

const char* dbMenuChoice(const choiceList* menu, int32_t index) {
    if (menu == nullptr || index < 0 || static_cast<uint32_t>(index) >= menu->count ||
        static_cast<size_t>(index) >= menu->choices.size()) {
        return nullptr;
    }
    return menu->choices[static_cast<size_t>(index)];
}

const devMenu* dbRecordTypeDevices(const dbCursor* cursor) {
    const devMenuTable* types = cursor->root->choiceDev.get();
    if (types == nullptr) {
        return nullptr;
    }
    return entryAt(types->types, types->count, cursor->recTypeIndex);
}

const char* const* dbGetMenuChoices(dbCursor* cursor) {
    if (cursor->fldDes == nullptr || cursor->fieldData == nullptr) {
        return nullptr;
    }
    if (cursor->fldDes->fieldType == DBF_DEVICE) {
        const devMenu* menu = dbRecordTypeDevices(cursor);
        // The texts exist once a read reached end of file.
        if (menu == nullptr || menu->texts.size() < menu->count) {
            return nullptr;
        }
        return menu->count > 0 ? menu->texts.data() : noChoices;
    }
    const choiceList* menu = dbFieldMenu(cursor);
    if (menu == nullptr || menu->choices.size() < menu->count) {
        return nullptr;
    }
    return menu->count > 0 ? menu->choices.data() : noChoices;
}

int32_t dbGetNMenuChoices(dbCursor* cursor) {
    const fldDes* field = cursor->fldDes;
    if (field == nullptr || !isChoiceField(field)) {
        return -1;
    }
    const int64_t count = choiceCount(cursor);
    if (count < 0) {
        // No menu: -1 for the root's own menus, 0 for a record type's.
        const bool rootMenu =
            field->fieldType == DBF_MENU_GLOBAL || field->fieldType == DBF_MENU_CONVERT;
        return rootMenu ? -1 : 0;
    }
    return count <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(count)
                                                        : std::numeric_limits<int32_t>::max();
}

int32_t dbGetMenuIndex(dbCursor* cursor) {
    if (cursor->fldDes == nullptr || cursor->fieldData == nullptr ||
        !isChoiceField(cursor->fldDes)) {
        return -1;
    }
    uint16_t index = 0;
    std::memcpy(&index, cursor->fieldData, sizeof index);
    return index;
}

int32_t dbPutMenuIndex(dbCursor* cursor, int32_t index) {
    if (cursor->fldDes == nullptr) {
        return S_dbStatic_noFldDes;
    }
    if (cursor->fieldData == nullptr) {
        return S_dbStatic_noField;
    }
    if (!isChoiceField(cursor->fldDes)) {
        return S_dbStatic_badValue;
    }
    const int64_t count = choiceCount(cursor);
    if (count < 0) {
        return S_dbStatic_noMenu;
    }
    if (index < 0 || index >= count || index > std::numeric_limits<uint16_t>::max()) {
        return S_dbStatic_badValue;
    }
    const auto stored = static_cast<uint16_t>(index);
    std::memcpy(cursor->fieldData, &stored, sizeof stored);
    return 0;
}

int32_t dbCopyMenu(dbCursor*) {
    errPrintf(-1, dbStaticSource, __LINE__, "dbCopyMenu not implemented");
    return -1;
}
