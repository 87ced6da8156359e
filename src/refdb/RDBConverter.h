#pragma once
// Builds the converted reference database from an installed relational product (a PDF-4 style
// database) read through ODBC. The product's connection values come from the product registry;
// two schemas are served: one whose identifier column is ProductID (9-digit identifiers) and an
// older one whose identifier column is IDNUM (6-digit PDF numbers). A query of the ProductID
// column decides which.
//
// Rows are read one identifier range (a "set") at a time: a count query skips empty sets, then
// seven ordered, forward-only queries over the same range are consumed in one merge pass, one
// pattern per row of the general query. In the ProductID schema a prefix of ten million
// identifiers without rows costs one count query.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "refdb/DBConverter.h"

namespace qv {

class OdbcConnection;
class OdbcStatement;
class ProductRegistry;

// The queries of the converter, in the order the data module lists them.
enum class IcddQuery : std::uint8_t {
    GeneralInfo,
    Spacings,
    FullComments,
    Codens,
    LitRefPrimaryReference,
    LitRefOpticalData,
    LitRefStructure,
    LitRefUnitCell,
    TestDBType,
    CardsPresent,
};
inline constexpr int kIcddQueryCount = 10;

// The statement text of a query in either schema (the IDNUM texts for IDNUM = true).
std::string IcddQuerySql(IcddQuery Query, bool IDNUM);

// Whether the conversion reads a pattern of the identifier Id: six digits in the IDNUM schema,
// nine in the ProductID schema. Any other form either falls outside every set's range in the
// order the sources compare texts ("01-0005" and "01000" sort before "010000", a leading blank
// before every digit), so that its pattern would be left out, or is selected and cannot become
// a reference code ("12345", "12345678", "01234x").
bool IsConvertibleIdentifier(std::string_view Id, bool IDNUM);

// Wraps Text into chunks of at most Width characters, word by word (46 for author lists, 67
// for comment sections). A word longer than Width stands alone, cut to Width. Runs of blanks
// separate words like one blank.
std::vector<std::string> SplitCards(const std::string& Text, std::size_t Width);
inline std::vector<std::string> SplitAuthorCards(const std::string& Text) { return SplitCards(Text, 46); }
inline std::vector<std::string> SplitCommentCards(const std::string& Text) { return SplitCards(Text, 67); }

// The coded comment lines of a full comment text: the text is split at the 32 section labels
// ("Color: ", "Melting Point: ", ...), each section wrapped into lines of 67 characters with
// the label's two-letter code and "C" in column 70 on every line of a section but the last.
void AppendCommentLines(const std::string& FullComment, std::vector<std::string>& Lines);
// The coded literature lines of one reference row: coden, volume, page, year and the first
// chunk of the author list, then one continuation line (21 blanks) per further chunk.
void AppendLiteratureLines(const std::string& Coden, const std::string& Volume, const std::string& Page,
                           const std::string& Year, const std::string& Author, const std::string& Tag,
                           std::vector<std::string>& Lines);

class TRDBConverter : public TDBConverter {
public:
    // Registry: where the connection values of the products are found; it must outlive the
    // converter.
    explicit TRDBConverter(ProductRegistry& Registry);
    ~TRDBConverter() override;

    // Reads tbl_Codens: Coden "=" Journal trimmed per row, sorted, saved at Path.
    void ReadCodens(const std::string& Path) override;
    // ConvertProduct of the product set with SetProduct.
    void Convert() override;

    // Connects to Product (OnStartConnecting ... OnFinishConnecting) and chooses the schema. A
    // data source or a user the server refuses raises the driver's error (an OdbcError).
    void Connect(const std::string& Product);
    // The whole run: connection first (a failure there changes nothing), then the check of the
    // identifiers, then the common run with backup and user data (see TDBConverter), every set
    // of the source, codens, indexes.
    void ConvertProduct(const std::string& Product);
    // Reads every identifier of tbl_Cellpar and refuses the source, naming the first identifier
    // that IsConvertibleIdentifier rejects (an empty or NULL one too), before the target folder
    // changes: its pattern would otherwise be left out without a word or stop the run.
    void CheckIdentifiers();
    // Gives the range queries their IDNUM texts.
    void UseIDNUMSchema();
    bool UsesIDNUMSchema() const { return idnum_; }
    // True when the count of identifiers from Lower to Upper is above 0.
    bool CardsPresent(const std::string& Lower, const std::string& Upper);

    void SetProduct(const std::string& Product) { product_ = Product; }
    const std::string& GetProduct() const { return product_; }
    // The statements sent since the connection was opened.
    std::int64_t StatementCount() const;

    TNotifyEvent OnFinishConnecting;
    TStatusMessageEvent OnReturnStatus;
    TNotifyEvent OnStartConnecting;

private:
    OdbcStatement& Query(IcddQuery Which);
    void OpenRange(OdbcStatement& Query, const std::string& Lower, const std::string& Upper);
    void Status(int Text, const std::string& Label);
    void ConvertSets(TReferenceDatabase& Database);
    void ProcessPattern(const std::string& Id, TReferencePattern& Pattern);
    void ProcessSpacings(const std::string& Id, TReferencePattern& Pattern);
    void ProcessLiterature(const std::string& Id);
    void ProcessFullComments(const std::string& Id);
    // The columns of the fields read, once per set.
    void ResolveFields();

    ProductRegistry& registry_;
    std::unique_ptr<OdbcConnection> connection_;
    std::array<std::unique_ptr<OdbcStatement>, kIcddQueryCount> queries_;
    std::vector<std::string> journals_;
    std::vector<std::string> comments_;
    std::vector<std::string> literature_;
    std::string product_;
    bool idnum_ = false;
    std::vector<int> general_;  // column of each general field, by GeneralField
    std::vector<std::pair<int, const char*>> subfiles_;  // subfile column and its code
    std::array<int, 5> spacings_{};                     // D, H, K, L, I
    std::array<std::array<int, 5>, 4> literatureFields_{};  // Coden, Vol, Page, Year, Author
    int commentField_ = 0;
};

}  // namespace qv
