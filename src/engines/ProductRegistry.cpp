/*
 * Answers queries about database products by loading an ini file into a fresh SettingsStore each
 * time, so no parsed data is kept and edits show in the next query. The per-product getters read
 * through Value, which tells a missing key from an empty one and limits the length. The product
 * list instead joins section names with tildes under a total limit and splits them again. The one
 * member a query changes is the flag that stops the password warning from repeating.
 */
#include "engines/ProductRegistry.h"

#include <sys/stat.h>

#include <utility>

#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"

namespace qv {

namespace {

constexpr const char* kRegistryFile = "Products.ini";
constexpr std::size_t kListLength = 256;
constexpr std::size_t kDsnLength = 80;
constexpr std::size_t kPasswordLength = 16;
constexpr std::size_t kProductNameLength = 30;
constexpr std::size_t kUserIdLength = 16;

// Loads the registry; false when there is none to read ("the library cannot be loaded").
bool Load(const std::string& FileName, SettingsStore& Store) {
    const SettingsFileState state = Store.Load(FileName);
    return state == SettingsFileState::Sound;
}

std::string Cut(std::string Text, std::size_t Width) {
    if (Text.size() > Width) Text.resize(Width);
    const std::size_t nul = Text.find('\0');
    if (nul != std::string::npos) Text.resize(nul);
    return Text;
}

}  // namespace

// Returns exactly Count entries when Count is positive: "a~b~c" with 2 gives "a" and "b~c", while
// "a" with 3 gives "a" and two empty texts.
std::vector<std::string> SplitProductList(std::string Text, int Count) {
    std::vector<std::string> products;
    for (int i = 0; i < Count; ++i) {
        const std::size_t tilde = Text.find('~');
        if (tilde == std::string::npos || i == Count - 1) {
            products.push_back(Text);
            Text.clear();
        } else {
            products.push_back(Text.substr(0, tilde));
            Text.erase(0, tilde + 1);
        }
    }
    return products;
}

ProductRegistry::ProductRegistry(std::string Folder)
    : fileName_(Folder.empty() ? std::string(kRegistryFile) : WithTrailingSeparator(std::move(Folder)) + kRegistryFile) {}

std::vector<std::string> ProductRegistry::GetInstalledDatabaseProducts() {
    SettingsStore store;
    if (!Load(fileName_, store)) return {};
    std::string list;
    int count = 0;
    for (const std::string& section : store.ReadSections()) {
        // A tilde inside a name would be taken for a separator and shift the split.
        if (section.empty() || section.find('~') != std::string::npos) continue;
        const std::string next = list.empty() ? section : list + "~" + section;
        // Separators count too: names of 200 and 60 characters need 261, so the list ends after
        // the first.
        if (next.size() > kListLength) break;  // the rest does not fit the list
        list = next;
        ++count;
    }
    return SplitProductList(list, count);
}

bool ProductRegistry::Value(const std::string& Product, const char* Key, std::size_t Width, std::string& Text) {
    SettingsStore store;
    // Text stays untouched on failure; the getters rely on this to return their empty initial
    // text.
    if (!Load(fileName_, store) || !store.KeyExists(Product, Key)) return false;
    Text = Cut(store.ReadString(Product, Key, ""), Width);
    return true;
}

std::string ProductRegistry::GetMDEFile(const std::string& Product) {
    // The whole name: a file name cut to the width of the other values names another file (the
    // disk-space check would then measure nothing).
    std::string text;
    Value(Product, "DatabaseFile", std::string::npos, text);
    return text;
}

std::string ProductRegistry::GetDSNName(const std::string& Product) {
    std::string text;
    SettingsStore store;
    // This separate load tells an unreadable file, which gives an empty name, from a missing key,
    // which gives the default. A DSN key that is present but empty stays empty.
    if (!Load(fileName_, store)) return text;
    if (!Value(Product, "DSN", kDsnLength, text)) text = "DSN_" + Product;
    return text;
}

std::string ProductRegistry::GetProductPassword(const std::string& Product) {
    std::string text;
    // Leaving here avoids a warning when there is no password to withhold.
    if (!Value(Product, "Password", kPasswordLength, text) || text.empty()) return text;
    struct stat st {};
    // Mode 0640 withholds the password, 0600 does not.
    if (::stat(fileName_.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH))) {
        if (!warned_ && OnWarning) {
            std::string warning = ResText(Res::DbConvProductsReadable);
            const std::size_t at = warning.find("%s");
            if (at != std::string::npos) warning.replace(at, 2, fileName_);
            OnWarning(warning);
        }
        // Set even without a handler, so one attached later is not called.
        warned_ = true;
        return {};
    }
    return text;
}

std::string ProductRegistry::GetDatabaseProductName(const std::string& Product) {
    std::string text;
    Value(Product, "ProductName", kProductNameLength, text);
    return text;
}

std::string ProductRegistry::GetProductUserID(const std::string& Product) {
    std::string text;
    Value(Product, "UserID", kUserIdLength, text);
    return text;
}

}  // namespace qv
