#pragma once
// The registry of the installed relational reference-database products: which products there
// are and, per product, its database file, data-source name, display name and the user id and
// password of its connection.
//
// The registry is the text file "Products.ini" in the settings folder, one section per product
// (the section name is the product identifier) with the keys "ProductName", "DSN", "UserID",
// "Password" and "DatabaseFile":
//
//     [PDF4]
//     ProductName=PDF-4 on the lab server
//     DSN=pdf4
//     UserID=reader
//     Password=secret
//     DatabaseFile=/srv/pdf4/pdf4.dump
//
// Each query reads the file anew. Without the file every query answers nothing (an empty list,
// empty texts); a missing key answers an empty text, except the data-source name, which then
// is "DSN_" followed by the product identifier. Values are cut to the lengths the callers rely
// on: 80 characters for the database file and the data-source name, 30 for the product name, 16
// for the user id and the password; the product list to 256 characters.
//
// Passwords: a file that other users may read (group or others read permission) yields no
// password, and a warning naming the file is given once per registry object. No password is
// ever written to a log or a message here.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class ProductRegistry {
public:
    // The registry file Products.ini in Folder.
    explicit ProductRegistry(std::string Folder);

    // Called once with the warning text when the file is readable by others.
    std::function<void(const std::string& Text)> OnWarning;

    std::vector<std::string> GetInstalledDatabaseProducts();
    std::string GetMDEFile(const std::string& Product);
    std::string GetDSNName(const std::string& Product);
    std::string GetProductPassword(const std::string& Product);
    std::string GetDatabaseProductName(const std::string& Product);
    std::string GetProductUserID(const std::string& Product);

    const std::string& FileName() const { return fileName_; }

private:
    // The value of Key in the section of Product cut to Width; false when the file or the key is
    // missing.
    bool Value(const std::string& Product, const char* Key, std::size_t Width, std::string& Text);

    std::string fileName_;
    bool warned_ = false;
};

// The product list of the registry: Count identifiers taken from Text, each the text up to the
// next "~" (removed with it), the last one the rest of the text.
std::vector<std::string> SplitProductList(std::string Text, int Count);

}  // namespace qv
