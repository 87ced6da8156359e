#include "engines/OdbcSource.h"

#include <gtest/gtest.h>

#include "../common/OdbcDataSources.h"

namespace qv {
namespace {

TEST(OdbcSource, ConnectionTextsKeepEveryValueInsideItsOwnAttribute) {
    const OdbcConnectionValues plain{"pdf4", "reader", "pw"};
    EXPECT_EQ(ProductConnectionText(plain), "Extended Properties=\"DSN=pdf4\";Password=pw;User ID=reader;");
    EXPECT_EQ(OdbcConnectionText(plain), "DSN=pdf4;UID=reader;PWD=pw;");
    // A ";" or a brace in a value cannot start an attribute of its own.
    const OdbcConnectionValues hostile{"pdf4", "reader", "x;DSN=other;{y}"};
    EXPECT_EQ(OdbcConnectionText(hostile), "DSN=pdf4;UID=reader;PWD={x;DSN=other;{y}}};");
}

class OdbcSqlite : public ::testing::Test {
protected:
    void SetUp() override {
        values_.DSN = test::OdbcDataSources::Get().SQLite("qv_odbc_unit");
        OdbcConnection writer;
        writer.Open(values_, false);
        writer.Execute("drop table if exists t");
        writer.Execute("create table t (ProductID varchar(9), Name varchar(20), V real)");
        writer.Execute("insert into t values ('000000001', 'one', 1.5), ('000000002', NULL, NULL), "
                       "('000000003', '" + std::string(700, 'x') + "', 3)");
    }
    OdbcConnectionValues values_;
};

TEST_F(OdbcSqlite, ReadsRowsByFieldNameWithTextParametersOnSeveralOpenStatements) {
    OdbcConnection c;
    c.Open(values_);
    OdbcStatement range(c, "select productid, NAME, v from t where ProductID >= :Lower and ProductID <= :Upper order by ProductID");
    OdbcStatement count(c, "select Count(ProductID) from t where ProductID >= :Lower");
    range.SetParameter("Lower", "000000002");
    range.SetParameter("upper", "000000003");
    range.Open();
    count.SetParameter("LOWER", "000000001");
    count.Open();  // while the first one is open
    EXPECT_EQ(count.Text(0), "3");
    ASSERT_FALSE(range.Eof());
    const int id = range.Field("ProductID"), name = range.Field("Name"), v = range.Field("V");
    EXPECT_EQ(range.Text(id), "000000002");
    EXPECT_TRUE(range.IsNull(name));
    EXPECT_EQ(range.Float(v), 0.0);
    range.Next();
    EXPECT_EQ(range.Text(name), std::string(700, 'x'));  // longer than one read
    EXPECT_EQ(range.Float(v), 3.0);
    range.Next();
    EXPECT_TRUE(range.Eof());
    EXPECT_EQ(range.FieldIndex("Missing"), -1);
    EXPECT_EQ(c.StatementCount(), 2);
}

TEST_F(OdbcSqlite, ErrorsCarryTheSqlStateAndTheDriversMessage) {
    OdbcConnection c;
    try {
        c.Open({"qv_no_such_source", "", ""});
        FAIL() << "an unknown data source connected";
    } catch (const OdbcError& e) {
        EXPECT_EQ(e.State(), "IM002");
        EXPECT_EQ(std::string(e.what()).rfind("[IM002] ", 0), 0u) << e.what();
    }
    c.Open(values_);
    OdbcStatement bad(c, "select NoSuchColumn from t");
    try {
        bad.Open();
        FAIL() << "a missing column was read";
    } catch (const OdbcError& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchColumn"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace qv
