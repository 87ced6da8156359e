/*
 * Copies a relational reference source into the converted database by walking several ordered
 * cursors in step. ConvertProduct connects, which settles the schema, checks the identifiers and
 * then lets the common run call ConvertSets. For each identifier range that has rows, ConvertSets
 * opens seven range queries and resolves their columns, and ProcessPattern builds one pattern per
 * general row while the spacing, literature and comment cursors advance to the same identifier.
 * This works only because every range query sorts by identifier first and the identifiers are
 * digit texts of one length, so text order equals numeric order. The coded comment and literature
 * lines travel in comments_ and literature_, refilled for each pattern.
 */
#include "refdb/RDBConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RefCode.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/TraceLog.h"
#include "engines/OdbcSource.h"
#include "engines/ProductRegistry.h"
#include "refdb/Messages.h"
#include "refdb/PDF2Converter.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {

namespace {

struct SectionLabel {
    const char* label;
    const char* code;
};
// Each label includes its colon and blank, so the section text starts right behind it. The order
// here does not matter, because AppendCommentLines sorts the hits by position. The array size must
// equal the number of entries: a smaller list would leave null labels at the end, which the search
// would read.
constexpr std::array<SectionLabel, 32> kCommentSectionLabels = {{
    {"General Comments: ", "  "},
    {"Sample Source or Locality: ", "SM"},
    {"Sample Preparation: ", "PR"},
    {"Structures: ", "ST"},
    {"Color: ", "CL"},
    {"Analysis: ", "AN"},
    {"Optical Data: ", "OP"},
    {"Polymorphism: ", "PM"},
    {"Additional Patterns: ", "AD"},
    {"Melting Point: ", "MP"},
    {"Cross Reference: ", "CR"},
    {"Additional Diffraction Lines: ", "LN"},
    {"Axial Ratio Data: ", "AX"},
    {"Unit Cell: ", "UC"},
    {"Temperature of Data Collection: ", "TM"},
    {"Powder Data: ", "PD"},
    {"Footnotes for HKL and Superlattice D-Spacings: ", "HK"},
    {"Reason O Quality Was Assigned: ", "OO"},
    {"Footnotes for D-Spacings and Intensities: ", "FN"},
    {"Deleted Or Rejected By: ", "DB"},
    {"Atomic Position: ", "AT"},
    {"Thermal Patterns: ", "TH"},
    {"Scattering Factors: ", "FF"},
    {"Scale Factors: ", "SC"},
    {"CSD-formula: ", "CF"},
    {"Common Name: ", "CN"},
    {"Calculated Pattern Original Remarks: ", "RM"},
    {"Test from ICSD: ", "TT"},
    {"ICSD Collection Code: ", "FZ"},
    {"CSD-qualifier: ", "QL"},
    {"Temperature Factor: ", "TF"},
    {"CSD-refcode: ", "CC"},
}};

// The subfile columns of each schema, in the order of the general query, and their codes.
struct SubfileColumn {
    const char* column;
    const char* code;
};
constexpr SubfileColumn kProductIdSubfiles[] = {
    {"Bat_SUBF", "BAT"}, {"Cem_SUBF", "CEM"}, {"Cer_SUBF", "CER"}, {"Chl_SUBF", "CHL"}, {"Cor_SUBF", "COR"},
    {"Cp_SUBF", "CP"},   {"CSD_SUBF", "CSD"}, {"Det_SUBF", "DET"}, {"Edu_SUBF", "EDU"}, {"Exp_SUBF", "EXP"},
    {"For_SUBF", "FOR"}, {"ION_SUBF", "ION"}, {"Nbs_SUBF", "NBS"}, {"Phr_SUBF", "PHR"}, {"Pig_SUBF", "PIG"},
    {"Pol_SUBF", "POL"}, {"Scm_SUBF", "SCM"}, {"Zeo_SUBF", "ZEO"}, {"FIZ_SUBF", "FIZ"}, {"NST_SUBF", "NST"},
    {"MRK_SUBF", "MRK"}, {"EXC_SUBF", "EXC"}, {"Rxa_SUBF", "RXA"},
};
// Unlike the ProductID list, this one has Map_SUBF and lacks ION, FIZ, NST, MRK and EXC.
constexpr SubfileColumn kIdnumSubfiles[] = {
    {"Bat_SUBF", "BAT"}, {"Cem_SUBF", "CEM"}, {"Cer_SUBF", "CER"}, {"Chl_SUBF", "CHL"}, {"Cor_SUBF", "COR"},
    {"Cp_SUBF", "CP"},   {"CSD_SUBF", "CSD"}, {"Det_SUBF", "DET"}, {"Edu_SUBF", "EDU"}, {"Exp_SUBF", "EXP"},
    {"For_SUBF", "FOR"}, {"Map_SUBF", "MAP"}, {"Nbs_SUBF", "NBS"}, {"Phr_SUBF", "PHR"}, {"Pig_SUBF", "PIG"},
    {"Pol_SUBF", "POL"}, {"Scm_SUBF", "SCM"}, {"Zeo_SUBF", "ZEO"}, {"Rxa_SUBF", "RXA"},
};

// The general fields the pattern is filled from, after the identifier (column 0).
enum GeneralField {
    gXTSLSYS, gDBCODE, gA, gB, gC, gALPHA, gBETA, gGAMMA, gSPGR, gSPGRED, gZ, gDM, gDX, gQUALFINAL,
    gChemicalFormula, gCompoundName, gMineralName, gCommonName, gEmpericalFormula, gIIC, gIFILE, gOFILE,
    gMFILE, gAFILE, gXTLSG, gXTLSGED, gXTLASPECTN, gXTLVOL, gFieldCount
};
// Parallel to GeneralField: the name at position f is looked up for enumerator f, so an insertion
// in one needs the same insertion in the other. The place of a column in the select list is free,
// since ResolveFields finds it by name.
constexpr const char* kGeneralFieldNames[gFieldCount] = {
    "XTSLSYS", "DBCODE", "A", "B", "C", "ALPHA", "BETA", "GAMMA", "SPGR", "SPGRED", "Z", "DM", "DX", "QUALFINAL",
    "ChemicalFormula", "CompoundName", "MineralName", "CommonName", "EmpericalFormula", "IIC", "IFILE", "OFILE",
    "MFILE", "AFILE", "XTLSG", "XTLSGED", "XTLASPECTN", "XTLVOL"};

// Joins four tables on the identifier. It is an inner join, so an identifier absent from one of
// them gives no general row and hence no pattern, although its spacings or comments may still turn
// up in the other cursors. The identifier must stay the first column, because the merge reads it
// as Text(0).
std::string GeneralSql(bool idnum) {
    std::string subfiles;
    if (idnum) {
        for (const auto& s : kIdnumSubfiles) subfiles += std::string(", c.") + s.column;
    } else {
        for (const auto& s : kProductIdSubfiles) subfiles += std::string(", c.") + s.column;
    }
    const std::string id = idnum ? "IDNUM" : "ProductID";
    const char* nl = idnum ? " " : "\n";
    return "select a." + id +
           ", a.XTSLSYS, a.DBCODE, a.A, a.B, a.C, a.ALPHA, a.BETA, a.GAMMA, a.SPGR, a.SPGRED, a.Z, a.DM, a.DX, "
           "b.QUALFINAL, b.ChemicalFormula, b.CompoundName, b.MineralName, b.CommonName, b.EmpericalFormula, b.IIC, "
           "c.IFILE, c.OFILE, c.MFILE, c.AFILE" +
           subfiles + ", d.XTLSG, d.XTLSGED, d.XTLASPECTN, d.XTLVOL" + nl +
           "from tbl_Cellpar a, Tbl_CFORM_Search b, tbl_Subfile_Index c, tbl_Xtlpar d" + nl + "where a." + id +
           " >= :LowerLimit and a." + id + " <= :UpperLimit and a." + id + " = b." + id + " and a." + id + " = c." +
           id + " and a." + id + " = d." + id + nl + "order by a." + id;
}

// Puts the identifier in column 0 and sorts by it unless order is given. A given order must itself
// begin with the identifier, as "ProductID, D desc" does, or the merge would miss rows.
std::string RangeSql(bool idnum, const std::string& columns, const std::string& table, const std::string& order = {}) {
    const std::string id = idnum ? "IDNUM" : "ProductID";
    const char* nl = idnum ? " " : "\n";
    return "select " + id + ", " + columns + nl + "from " + table + nl + "where " + id + " >= :LowerLimit and " + id +
           " <= :UpperLimit" + nl + "order by " + (order.empty() ? id : order);
}

// printf-style "%-W.Ws" / "%W.Ws" of a text.
void PutField(std::string& Line, const std::string& Text, std::size_t Width, bool Left) {
    const std::size_t n = std::min(Text.size(), Width);
    if (Left) {
        Line.append(Text, 0, n);
        Line.append(Width - n, ' ');
    } else {
        Line.append(Width - n, ' ');
        Line.append(Text, 0, n);
    }
}

// Pads with zeros, not blanks: 7 gives "07". The range limits are compared as texts, so each part
// needs its full number of digits.
std::string Format2(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%2.2d", v);
    return b;
}
std::string Format3(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%3.3d", v);
    return b;
}

// The literature tables in the order their lines are written, with their tags.
constexpr std::array<std::pair<IcddQuery, const char*>, 4> kLiteratureTables = {{{IcddQuery::LitRefPrimaryReference, "  "},
                                                                              {IcddQuery::LitRefOpticalData, "OP"},
                                                                              {IcddQuery::LitRefStructure, "ST"},
                                                                              {IcddQuery::LitRefUnitCell, "UC"}}};

bool ParseNumber(const std::string& Text, double& Value) { return TryStrToFloatPoint(Trim(Text), Value); }

// Moves Query past the rows of identifiers below Id: rows of a pattern that the general query does
// not return (no crystal data, say) would otherwise stop the merge, and every later pattern would
// lose its rows of that table.
void SkipRowsBefore(OdbcStatement& Query, const std::string& Id) {
    while (!Query.Eof() && Query.Text(0) < Id) Query.Next();
}

}  // namespace

std::string IcddQuerySql(IcddQuery Query, bool IDNUM) {
    const std::string lit = "Coden, Vol, Page, Year, Author";
    switch (Query) {
        case IcddQuery::GeneralInfo: return GeneralSql(IDNUM);
        case IcddQuery::Spacings:
            // In the ProductID schema the lines of a pattern arrive with D falling; in the IDNUM
            // schema only the identifier is ordered.
            return RangeSql(IDNUM, "D, H, K, L, I", "tbl_Spacings", IDNUM ? std::string() : "ProductID, D desc");
        case IcddQuery::FullComments: return RangeSql(IDNUM, "FullComment", "tbl_Full_Comments");
        case IcddQuery::LitRefPrimaryReference: return RangeSql(IDNUM, lit, "tbl_LitRef_Primary_Reference");
        case IcddQuery::LitRefOpticalData: return RangeSql(IDNUM, lit, "tbl_LitRef_Optical_Data");
        case IcddQuery::LitRefStructure: return RangeSql(IDNUM, lit, "tbl_LitRef_Structure");
        case IcddQuery::LitRefUnitCell: return RangeSql(IDNUM, lit, "tbl_LitRef_Unit_Cell");
        case IcddQuery::CardsPresent:
            return IDNUM ? "select Count(IDNUM) from tbl_Cellpar where IDNUM >= :LowerLimit and IDNUM <= :UpperLimit"
                         : "select Count(ProductID)\nfrom tbl_Cellpar\nwhere ProductID >= :LowerLimit and ProductID <= "
                           ":UpperLimit";
        case IcddQuery::Codens: return "select Coden, Journal\nfrom tbl_Codens";
        // Portable: the column is selected and at most one row fetched (no "TOP", which neither
        // SQLite nor PostgreSQL knows, so that every source would read as the IDNUM schema).
        case IcddQuery::TestDBType: return "select ProductID\nfrom tbl_Spacings";
    }
    return {};
}

// The fixed length is what lets the range limits and the merge compare identifiers as texts:
// "099999" sorts before "100000", whereas "99999" would sort after it.
bool IsConvertibleIdentifier(std::string_view Id, bool IDNUM) {
    return Id.size() == (IDNUM ? 6u : 9u) &&
           std::all_of(Id.begin(), Id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- Wrapping ---------------------------------------------------------------------------------

std::vector<std::string> SplitCards(const std::string& Text, std::size_t Width) {
    std::vector<std::string> chunks;
    if (Text.find(' ') == std::string::npos || Text.size() <= Width) {
        chunks.push_back(Text.substr(0, Width));
        return chunks;
    }
    std::string chunk;  // with a blank behind each word
    std::size_t at = 0;
    while (at < Text.size()) {
        std::size_t blank = Text.find(' ', at);
        if (blank == std::string::npos) blank = Text.size();
        const std::string_view word(Text.data() + at, blank - at);
        at = blank + 1;
        if (word.empty()) continue;  // a run of blanks separates like one blank
        // The chunk already ends in a blank, so the sum is the length the chunk would have with
        // the new word and no trailing blank. With Width 46, a chunk of 40 characters including
        // its blank still takes a word of 6, but a word of 7 starts a new chunk.
        if (!chunk.empty() && chunk.size() + word.size() > Width) {
            chunk.pop_back();
            chunks.push_back(chunk);
            chunk.clear();
        }
        // Whatever was collected before has been flushed by the test above, since a word longer
        // than Width never fits behind another one. The order of the text is thus kept.
        if (word.size() > Width) {
            chunks.emplace_back(word.substr(0, Width));
            continue;
        }
        chunk.append(word);
        chunk += ' ';
    }
    if (!chunk.empty()) {
        chunk.pop_back();
        chunks.push_back(chunk);
    }
    // Reached with nothing collected when a text longer than Width consists of blanks alone.
    if (chunks.empty()) chunks.emplace_back();
    return chunks;
}

// Finds the first occurrence of each label, sorts the hits by position and takes the text from the
// end of one label to the start of the next as its section. Text before the first label gives no
// line, nor does a comment without labels. A label that occurs a second time stays as plain text
// within the section it falls in.
void AppendCommentLines(const std::string& FullComment, std::vector<std::string>& Lines) {
    if (FullComment.empty()) return;
    struct Found {
        std::size_t position;
        std::size_t label;
    };
    std::vector<Found> found;
    for (std::size_t i = 0; i < kCommentSectionLabels.size(); ++i) {
        const std::size_t at = FullComment.find(kCommentSectionLabels[i].label);
        if (at != std::string::npos) found.push_back({at, i});
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.position < b.position; });
    for (std::size_t n = 0; n < found.size(); ++n) {
        const SectionLabel& label = kCommentSectionLabels[found[n].label];
        const std::size_t from = found[n].position + std::string_view(label.label).size();
        const std::size_t to = n + 1 < found.size() ? found[n + 1].position : FullComment.size();
        // A label directly followed by another gives an empty section. It still produces one line,
        // blank but for its code, because the wrapping returns one empty chunk.
        const std::string section = to > from ? FullComment.substr(from, to - from) : std::string();
        const std::vector<std::string> chunks = SplitCommentCards(section);
        for (std::size_t p = 0; p < chunks.size(); ++p) {
            std::string line;
            line.reserve(70);
            PutField(line, chunks[p], 67, true);
            line += label.code;
            // 67 characters of text and 2 of code put this mark in column 70. A section of three
            // chunks ends its lines with "C", "C" and a blank, so a reader knows where it stops.
            line += p + 1 < chunks.size() ? 'C' : ' ';
            Lines.push_back(std::move(line));
        }
    }
}

void AppendLiteratureLines(const std::string& Coden, const std::string& Volume, const std::string& Page,
                           const std::string& Year, const std::string& Author, const std::string& Tag,
                           std::vector<std::string>& Lines) {
    // At least one chunk comes back even for an empty author, so a reference row always yields its
    // first line.
    const std::vector<std::string> chunks = SplitAuthorCards(Author);
    std::string line;
    line.reserve(70);
    // The widths add up to 70: 6 + 4 + 5 + 1 + 4 + 1 = 21 before the author, then 46 for the
    // author, 2 for the tag and 1 for the continuation mark.
    PutField(line, Coden, 6, false);
    PutField(line, Volume, 4, false);
    PutField(line, Page, 5, false);
    line += ' ';
    PutField(line, Year, 4, false);
    line += ' ';
    PutField(line, chunks.front(), 46, true);
    PutField(line, Tag, 2, false);
    line += chunks.size() > 1 ? 'C' : ' ';
    Lines.push_back(std::move(line));
    for (std::size_t p = 1; p < chunks.size(); ++p) {
        // The 21 blanks stand for the coden, volume, page and year columns, so the author text
        // continues in the same column as on the first line.
        std::string more(21, ' ');
        PutField(more, chunks[p], 46, true);
        PutField(more, Tag, 2, false);
        more += p + 1 < chunks.size() ? 'C' : ' ';
        Lines.push_back(std::move(more));
    }
}

// ---- The converter ----------------------------------------------------------------------------

TRDBConverter::TRDBConverter(ProductRegistry& Registry)
    : registry_(Registry), connection_(std::make_unique<OdbcConnection>()) {
    // The enumerator value is the index into queries_, so kIcddQueryCount has to match the
    // enumeration. The statements start with the ProductID texts; Connect replaces them if the
    // source turns out to use IDNUM.
    for (int q = 0; q < kIcddQueryCount; ++q)
        queries_[static_cast<std::size_t>(q)] =
            std::make_unique<OdbcStatement>(*connection_, IcddQuerySql(static_cast<IcddQuery>(q), false));
    // The probe only has to show whether the column can be selected. The limit keeps it from
    // fetching all of tbl_Spacings.
    Query(IcddQuery::TestDBType).SetMaxRows(1);
    for (auto& q : queries_) q->SetWindows1252Texts(true);
}

TRDBConverter::~TRDBConverter() {
    // The statements were built on the connection, so they go before it.
    for (auto& q : queries_) q.reset();
    connection_.reset();
}

OdbcStatement& TRDBConverter::Query(IcddQuery Which) { return *queries_[static_cast<std::size_t>(Which)]; }

std::int64_t TRDBConverter::StatementCount() const { return connection_->StatementCount(); }

// The codens and the schema probe are not in the list because their texts are the same in both
// schemas.
void TRDBConverter::UseIDNUMSchema() {
    idnum_ = true;
    for (IcddQuery q : {IcddQuery::CardsPresent, IcddQuery::GeneralInfo, IcddQuery::Spacings, IcddQuery::FullComments,
                        IcddQuery::LitRefUnitCell, IcddQuery::LitRefStructure, IcddQuery::LitRefPrimaryReference,
                        IcddQuery::LitRefOpticalData})
        Query(q).SetSql(IcddQuerySql(q, true));
}

// Opening the connection stands outside the try block, so a refused login reaches the caller
// instead of being taken for a schema answer. Only an OdbcError from the probe itself switches to
// IDNUM. If opening fails, OnFinishConnecting is not fired.
void TRDBConverter::Connect(const std::string& Product) {
    Fire(OnStartConnecting);
    connection_->Close();
    OdbcConnectionValues values;
    values.DSN = registry_.GetDSNName(Product);
    values.Password = registry_.GetProductPassword(Product);
    values.UserID = registry_.GetProductUserID(Product);
    connection_->Open(values);
    OdbcStatement& test = Query(IcddQuery::TestDBType);
    try {
        test.Open();
        test.Close();
    } catch (const OdbcError&) {
        test.Close();
        UseIDNUMSchema();
    }
    Fire(OnFinishConnecting);
}

bool TRDBConverter::CardsPresent(const std::string& Lower, const std::string& Upper) {
    OdbcStatement& q = Query(IcddQuery::CardsPresent);
    q.Close();
    q.SetParameter("LowerLimit", Lower);
    q.SetParameter("UpperLimit", Upper);
    q.Open();
    std::int32_t count = 0;
    // A driver may deliver the count in a form that is not a plain integer, such as "12.0"; it is
    // then read as a floating-point value.
    if (!q.Eof() && !TryStrToInt(Trim(q.Text(0)), count)) count = static_cast<std::int32_t>(q.Float(0));
    q.Close();
    return count > 0;
}

// The cursors only move forward, so each new set closes the query, binds the new limits and runs
// it again. Column positions are looked up only after this, in ResolveFields.
void TRDBConverter::OpenRange(OdbcStatement& Query, const std::string& Lower, const std::string& Upper) {
    Query.Close();
    Query.SetParameter("LowerLimit", Lower);
    Query.SetParameter("UpperLimit", Upper);
    Query.Open();
}

// Text is a Res value passed as int. Without a handler nothing happens.
void TRDBConverter::Status(int Text, const std::string& Label) {
    if (OnReturnStatus) OnReturnStatus(*this, ResText(static_cast<Res>(Text)) + " " + Label);
}

// Needs an open connection. The list is cleared first, so a repeated call does not add the
// journals twice.
void TRDBConverter::ReadCodens(const std::string& Path) {
    journals_.clear();
    OdbcStatement& q = Query(IcddQuery::Codens);
    q.Close();
    q.Open();
    const int coden = q.Field("Coden"), journal = q.Field("Journal");
    for (; !q.Eof(); q.Next()) journals_.push_back(q.Text(coden) + "=" + Trim(q.Text(journal)));
    q.Close();
    SaveSortedList(journals_, Path);
}

void TRDBConverter::Convert() { ConvertProduct(product_); }

void TRDBConverter::ConvertProduct(const std::string& Product) {
    product_ = Product;
    Connect(Product);  // before anything of the target folder changes
    // Closes the connection on every way out, including an exception from the identifier check or
    // from the run.
    struct Disconnect {
        OdbcConnection& connection;
        ~Disconnect() { connection.Close(); }
    } disconnect{*connection_};
    CheckIdentifiers();
    RunConversion(Product, [&](TReferenceDatabase& Database) {
        // The detailed cause goes to the log, while the caller gets one general conversion error
        // whatever went wrong within the sets.
        try {
            ConvertSets(Database);
        } catch (const std::exception& e) {
            WriteLogLine({"TRDBConverter", e.what()});
            throw Exception(ResText(Res::DbConvErrorConverting));
        }
    });
}

void TRDBConverter::CheckIdentifiers() {
    // A local statement over tbl_Cellpar alone, not the joined general query, so identifiers the
    // join would drop are checked too. No order is asked for, so the identifier named in the error
    // is the first one the source happens to deliver.
    OdbcStatement ids(*connection_, std::string("select ") + (idnum_ ? "IDNUM" : "ProductID") + " from tbl_Cellpar");
    ids.SetWindows1252Texts(true);
    std::optional<std::string> unreadable;
    try {
        // Next still runs once after a bad identifier is found. That does no harm to the message,
        // because the text has already been copied into unreadable.
        for (ids.Open(); !ids.Eof() && !unreadable; ids.Next()) {
            if (ids.IsNull(0))
                unreadable = "NULL";
            else if (!IsConvertibleIdentifier(ids.Text(0), idnum_))
                unreadable = "\"" + ids.Text(0) + "\"";
        }
    } catch (const OdbcError& e) {
        // A source whose tables cannot be read fails as it does in the sets.
        WriteLogLine({"TRDBConverter", e.what()});
        throw Exception(ResText(Res::DbConvErrorConverting));
    }
    if (unreadable)
        throw DataError(FillRes(idnum_ ? Res::DbConvIdnumUnreadable : Res::DbConvProductIdUnreadable, {*unreadable}));
}

void TRDBConverter::ResolveFields() {
    OdbcStatement& q = Query(IcddQuery::GeneralInfo);
    general_.assign(gFieldCount, -1);
    for (int f = 0; f < gFieldCount; ++f) general_[static_cast<std::size_t>(f)] = q.Field(kGeneralFieldNames[f]);
    subfiles_.clear();
    auto subfiles = [&](const auto& Columns) {
        for (const SubfileColumn& s : Columns) {
            // A negative index means the column is not in the result; it is left out, so
            // ProcessPattern reads only columns that are there.
            const int c = q.FieldIndex(s.column);
            if (c >= 0) subfiles_.emplace_back(c, s.code);
        }
    };
    if (idnum_)
        subfiles(kIdnumSubfiles);
    else
        subfiles(kProductIdSubfiles);
    OdbcStatement& sp = Query(IcddQuery::Spacings);
    spacings_ = {sp.Field("D"), sp.Field("H"), sp.Field("K"), sp.Field("L"), sp.Field("I")};
    for (std::size_t t = 0; t < kLiteratureTables.size(); ++t) {
        OdbcStatement& lq = Query(kLiteratureTables[t].first);
        literatureFields_[t] = {lq.Field("Coden"), lq.Field("Vol"), lq.Field("Page"), lq.Field("Year"), lq.Field("Author")};
    }
    commentField_ = Query(IcddQuery::FullComments).Field("FullComment");
}

void TRDBConverter::ConvertSets(TReferenceDatabase& Database) {
    // The two loops cover the whole number space in sets of 10,000 identifiers: 1 x 100 sets for
    // six digits, 100 x 1000 sets for nine.
    const int prefixes = idnum_ ? 1 : 100;
    const int sets = idnum_ ? 100 : 1000;
    // The first three entries are opened by position below, each with its own status message; the
    // literature queries follow from index 3 on.
    std::vector<OdbcStatement*> range = {&Query(IcddQuery::GeneralInfo),
                                         &Query(IcddQuery::Spacings),
                                         &Query(IcddQuery::FullComments),
                                         &Query(IcddQuery::LitRefOpticalData),
                                         &Query(IcddQuery::LitRefPrimaryReference),
                                         &Query(IcddQuery::LitRefStructure),
                                         &Query(IcddQuery::LitRefUnitCell)};
    TReferencePattern work;
    for (int i = 0; i < prefixes && !GetAbort(); ++i) {
        // One count over ten million identifiers saves up to 1000 counts of single sets. The IDNUM
        // schema has a single prefix and goes straight to its sets.
        if (!idnum_ && !CardsPresent(Format2(i) + "0000000", Format2(i) + "9999999")) continue;
        for (int j = 0; j < sets; ++j) {
            std::string lower, upper, label;
            if (idnum_) {
                lower = Format2(j) + "0000", upper = Format2(j) + "9999", label = Format2(j);
            } else {
                // For i = 4 and j = 12 the set runs from "040120000" to "040129999" and is shown
                // as "04-012". In the IDNUM schema j = 7 gives "070000" to "079999".
                lower = Format2(i) + Format3(j) + "0000", upper = Format2(i) + Format3(j) + "9999";
                label = Format2(i) + "-" + Format3(j);
            }
            Status(static_cast<int>(Res::DbConvCheckingCards), label);
            if (CardsPresent(lower, upper)) {
                Status(static_cast<int>(Res::DbConvRetrievingGeneral), label);
                OpenRange(*range[0], lower, upper);
                Status(static_cast<int>(Res::DbConvRetrievingSpacings), label);
                OpenRange(*range[1], lower, upper);
                Status(static_cast<int>(Res::DbConvRetrievingComments), label);
                OpenRange(*range[2], lower, upper);
                Status(static_cast<int>(Res::DbConvRetrievingLiterature), label);
                for (std::size_t q = 3; q < range.size(); ++q) OpenRange(*range[q], lower, upper);
                ResolveFields();
                OdbcStatement& general = *range[0];
                // ProcessPattern moves the general query on, so the loop has no Next of its own.
                // An abort takes effect between patterns: the current one is appended whole, and
                // the queries of the set are still closed below.
                while (!general.Eof() && !GetAbort()) {
                    work.Clear();
                    ProcessPattern(general.Text(0), work);
                    AppendConvertedPattern(Database, work, comments_, literature_);
                }
                for (OdbcStatement* q : range) q->Close();
                Status(static_cast<int>(Res::DbConvFinishedSet), label);
            }
            if (GetAbort()) break;
        }
    }
}

// Fills p from the current general row, has the three other readers collect the rows of the same
// identifier and then advances the general query. It must be called in ascending identifier order,
// since the other cursors cannot go back.
void TRDBConverter::ProcessPattern(const std::string& IdText, TReferencePattern& p) {
    const std::string id = IdText;  // the row moves on below
    // Checked before the run; a source changed since then ends the run as any refused pattern.
    if (!IsConvertibleIdentifier(id, idnum_)) throw DataError(ResText(Res::ReferenceCodeNotCorrect));
    p.SetReferenceCode(idnum_ ? ConvertOldReferenceCode(id) : id);
    OdbcStatement& g = Query(IcddQuery::GeneralInfo);
    auto col = [&](GeneralField f) { return general_[static_cast<std::size_t>(f)]; };
    auto isNull = [&](GeneralField f) { return g.IsNull(col(f)); };
    auto text = [&](GeneralField f) -> const std::string& { return g.Text(col(f)); };
    auto number = [&](GeneralField f) { return static_cast<float>(g.Float(col(f))); };

    // Cell parameters.
    std::uint8_t system = 0;
    // An absent letter leaves system at 0, which also keeps the cell completion below from
    // running.
    if (!isNull(gXTSLSYS) && !text(gXTSLSYS).empty()) {
        p.SetCrystalSystemByLetter(text(gXTSLSYS)[0]);
        system = p.GetCrystalSystem();
    } else {
        p.SetCrystalSystem(0);
    }
    if (text(gDBCODE) == "D") p.SetStatusFlags(static_cast<std::uint16_t>(p.GetStatusFlags() | 1u));
    p.SetA(number(gA)), p.SetB(number(gB)), p.SetC(number(gC));
    p.SetAlpha(number(gALPHA)), p.SetBeta(number(gBETA)), p.SetGamma(number(gGAMMA));
    // Comes after the six cell values are set, because it works on the pattern's cell. The upper
    // bound protects the index into the letter table.
    if (system >= 2 && system < kCrystalSystemLetters.size()) CompleteCrystalCell(p, kCrystalSystemLetters[system]);
    std::string group;
    // The two columns are halves of one text and are joined before trimming, so a blank between
    // them is kept. If the result is empty, XTLSG and XTLSGED are used further down.
    if (!isNull(gSPGR)) group += text(gSPGR);
    if (!isNull(gSPGRED)) group += text(gSPGRED);
    p.SetSpaceGroup(Trim(group));
    p.SetZ(number(gZ));
    p.SetMeasuredDensity(number(gDM));
    if (!isNull(gDX)) {
        double v = 0;
        // -1 marks a text that is present but not a number. A NULL leaves the value as Clear left
        // it.
        p.SetCalculatedDensity(ParseNumber(text(gDX), v) ? static_cast<float>(v) : -1.0f);
    }

    // Quality, formulas and names.
    std::uint8_t quality = 0;
    // The mark is the position of the letter in kSourceQualityLetters. NULL, a text of another
    // length and an unknown letter all give 0.
    if (!isNull(gQUALFINAL) && text(gQUALFINAL).size() == 1) {
        const std::size_t q = kSourceQualityLetters.find(text(gQUALFINAL)[0]);
        if (q != std::string_view::npos) quality = static_cast<std::uint8_t>(q);
    }
    p.SetQualityMark(quality);
    p.SetChemicalFormula(text(gChemicalFormula));
    if (!text(gCompoundName).empty()) p.AddCompoundNameOfKind(text(gCompoundName), 3);
    if (!text(gMineralName).empty()) p.SetMineralName(text(gMineralName));
    if (!text(gCommonName).empty()) p.SetCommonName(text(gCommonName));
    p.SetEmpiricalFormula(text(gEmpericalFormula));
    if (!isNull(gIIC)) p.SetRIRValue(number(gIIC));

    // Subfiles.
    p.SetSubfileInorganic(text(gIFILE) == "I");
    p.SetSubfileOrganic(text(gOFILE) == "O");
    p.SetSubfileMineral(text(gMFILE) == "M");
    p.SetSubfileAlloy(text(gAFILE) == "A");
    // A subfile column counts only if it holds its own code, for example "CEM" in Cem_SUBF; other
    // contents are ignored.
    for (const auto& [column, code] : subfiles_)
        if (g.Text(column) == code) p.AddSubfile(code, nullptr);

    // Crystal data.
    if (p.GetSpaceGroup().empty()) {
        std::string xtl;
        if (!isNull(gXTLSG)) xtl += text(gXTLSG);
        if (!isNull(gXTLSGED)) xtl += text(gXTLSGED);
        p.SetSpaceGroup(Trim(xtl));
    }
    // Rounded rather than truncated, so a stored 61.9999 becomes 62 and not 61.
    p.SetSpaceGroupNumber(static_cast<std::int32_t>(std::nearbyint(g.Float(col(gXTLASPECTN)))));
    if (isNull(gXTLVOL)) {
        p.SetCellVolume(0);
    } else {
        double v = 0;
        p.SetCellVolume(ParseNumber(text(gXTLVOL), v) ? static_cast<float>(v) : -1.0f);
    }

    ProcessSpacings(id, p);
    ProcessLiterature(id);
    ProcessFullComments(id);
    // Must stay last: the values above are read from the current row, and without this step the
    // loop in ConvertSets would never end.
    g.Next();
}

void TRDBConverter::ProcessSpacings(const std::string& Id, TReferencePattern& p) {
    OdbcStatement& q = Query(IcddQuery::Spacings);
    const auto [d, h, k, l, i] = spacings_;
    auto index = [&](int c) -> std::int16_t {
        // A missing index is stored as -128, whereas a text that is no integer or does not fit 16
        // bits raises an error. A missing intensity has no such substitute and raises the error
        // too.
        if (q.IsNull(c)) return -128;
        std::int32_t v = 0;
        if (!TryStrToInt(Trim(q.Text(c)), v) || v < INT16_MIN || v > INT16_MAX)
            throw Exception(ResText(Res::DbConvErrorConverting));
        return static_cast<std::int16_t>(v);
    };
    SkipRowsBefore(q, Id);
    // Stops on the first row of a later identifier without consuming it, so that row is still
    // there for the next pattern.
    for (; !q.Eof() && q.Text(0) == Id; q.Next()) {
        std::int32_t intensity = 0;
        if (q.IsNull(i) || !TryStrToInt(Trim(q.Text(i)), intensity) || intensity < INT16_MIN || intensity > INT16_MAX)
            throw Exception(ResText(Res::DbConvErrorConverting));
        p.AddLine(static_cast<float>(q.Float(d)), static_cast<std::int16_t>(intensity), index(h), index(k), index(l));
    }
}

void TRDBConverter::ProcessLiterature(const std::string& Id) {
    literature_.clear();
    // Each table has its own cursor, so the lines come out grouped by table, and a table without a
    // reference for this pattern simply adds none.
    for (std::size_t t = 0; t < kLiteratureTables.size(); ++t) {
        const auto& [which, tag] = kLiteratureTables[t];
        OdbcStatement& q = Query(which);
        const auto [coden, vol, page, year, author] = literatureFields_[t];
        SkipRowsBefore(q, Id);
        for (; !q.Eof() && q.Text(0) == Id; q.Next())
            AppendLiteratureLines(q.Text(coden), q.Text(vol), q.Text(page), q.Text(year), q.Text(author), tag,
                                  literature_);
    }
}

void TRDBConverter::ProcessFullComments(const std::string& Id) {
    comments_.clear();
    OdbcStatement& q = Query(IcddQuery::FullComments);
    const int comment = commentField_;
    SkipRowsBefore(q, Id);
    // Several comment rows of one pattern are split independently, so a section cannot run on from
    // one row into the next.
    for (; !q.Eof() && q.Text(0) == Id; q.Next()) AppendCommentLines(q.Text(comment), comments_);
}

}  // namespace qv
