#pragma once
// Sequential reader of a file of 80-column card images (the card files of a powder-diffraction
// distribution). Records may be packed 80 bytes each or separated by LF, CR LF or CR; a record
// ends after 80 characters or at a line end, and the line end after a full record belongs to
// it. Empty lines are skipped. Every record is handed out padded with blanks to 80 characters.
// The file is read through a fixed buffer; memory does not grow with the file.
#include <cstdio>
#include <string>
#include <vector>

namespace qv {

inline constexpr std::size_t kCardWidth = 80;

class CardFile {
public:
    CardFile() = default;
    ~CardFile();
    CardFile(const CardFile&) = delete;
    CardFile& operator=(const CardFile&) = delete;

    // Opens the file for reading; failure raises IOError with the OS code.
    void Open(const std::string& FileName);
    void Close();
    // Reads the next record into Card (80 characters); false at the end of the file. A read error
    // raises IOError.
    bool Next(std::string& Card);
    // The characters of the record read last before its padding.
    std::size_t LastLength() const { return length_; }

private:
    int Get();  // next byte or EOF
    int Peek();
    bool Fill();

    std::FILE* file_ = nullptr;
    std::string name_;
    std::vector<char> buffer_;
    std::size_t at_ = 0, size_ = 0;
    std::size_t length_ = 0;
};

}  // namespace qv
