#pragma once
// Builds the converted reference database from the two card files of a PDF-2 distribution in
// one folder: "PDF2.DAT" (every pattern as a group of 80-column cards, column 80 the card type,
// columns 73-78 the pattern number) and "CODENS.DAT" (journal codens). The file is read strictly
// forward with one group in memory; each group fills one TReferencePattern from its cards of
// types 1, 3, 4, 5, 6, 7, 8, 9, B, G and I (other types are ignored).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "refdb/CardFile.h"
#include "refdb/DBConverter.h"

namespace qv {

// Completes the cell of a pattern from the constants its source gives, by crystal-system letter
// (C, H, M, O, R, T; others leave it).
void CompleteCrystalCell(TReferencePattern& Pattern, char Letter);

class TPDF2Converter : public TDBConverter {
public:
    TPDF2Converter();
    ~TPDF2Converter() override;

    // Reads CODENS.DAT of the ICDD folder: one entry per record, its first 6 characters, "=",
    // the rest trimmed; saves them sorted at Path. An unreadable file raises the I/O error.
    void ReadCodens(const std::string& Path) override;
    // The run: backup, extraction, a new database "PDF2", every card group of PDF2.DAT, codens,
    // indexes, Subfiles.dat, re-append. A PDF2.DAT that cannot be opened raises its I/O error;
    // any failure while reading or converting cards raises "Error while converting the ICDD
    // reference database.".
    void Convert() override;

    void SetICDDFolder(const std::string& Folder);
    const std::string& GetICDDFolder() const { return icddFolder_; }

    // Fills Pattern (cleared by the caller) from Cards, the cards of one group in file order,
    // and gives the group's coded comment ("B") and literature ("9") lines. With OldNumbering the
    // code comes from the pattern number in columns 73-78, else from columns 56-64 of the first
    // card. Refusals of the pattern raise their own messages.
    static void ParseCards(std::span<const std::string> Cards, bool OldNumbering, TReferencePattern& Pattern,
                           std::vector<std::string>& Comments, std::vector<std::string>& Literature);

private:
    // Reads the cards of the pattern whose first card is in the buffer; afterwards the buffer
    // holds the first card of the next pattern (or nothing at the end of the file).
    void ReadCardGroup();
    // Reads the next card into the buffer; false at the end of the file (or at a DOS end-of-file
    // mark). A damaged card raises.
    bool NextCard();

    std::vector<std::string> journals_;
    std::vector<std::string> comments_;
    std::string icddFolder_;
    std::string card_;
    bool haveCard_ = false;
    std::int64_t cardNumber_ = 0;  // of the card in the buffer, counted from 1
    CardFile pdf2_;
    bool oldNumbering_ = false;
    std::vector<std::string> group_;  // the first groupSize_ cards are the group (strings reused)
    std::size_t groupSize_ = 0;
    std::vector<std::string> literature_;
};

}  // namespace qv
