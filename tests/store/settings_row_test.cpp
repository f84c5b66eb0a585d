/*
 * Checks how LoadConfig and SaveConfig treat the settings row in quavel_config: the defaults a new
 * store reads, a round trip of every field, and the new record each load makes and leaves in
 * CurConfig. It also covers a table with no row, with two rows, with values that do not convert,
 * and a dropped table. Several tests change the table through the fixture's own connection before
 * loading, which shows what a load that throws part way leaves behind in CurConfig.
 */
#include "store_fixture.h"

namespace {

// The values a store fresh from InitDatabase reads back; skin_name is the text "1" and skin_path
// an empty QString.
void ExpectDefaults(const TTSC& c) {
  EXPECT_EQ(c.con_volv, 100);
  EXPECT_EQ(c.con_dls, 0);
  EXPECT_EQ(c.con_ar, 0);
  EXPECT_EQ(c.con_eq, 0);
  EXPECT_EQ(c.skin_name, QStringLiteral("1"));
  EXPECT_EQ(c.skin_path, QString());
  EXPECT_EQ(c.now_psi, 0);
  EXPECT_EQ(c.sort, 10);
  EXPECT_EQ(c.circle, 1003);
}

}  // namespace

TEST_F(StoreTest, NewStoreReadsTheDefaultSettings) {
  Init();
  TTSC* c = LoadConfig();
  ASSERT_NE(c, nullptr);
  // LoadConfig returns the same record it stores in CurConfig.
  EXPECT_EQ(CurConfig, c);
  ExpectDefaults(*c);
}

TEST_F(StoreTest, SettingsRoundTripEveryField) {
  Init();
  TTSC c;
  c.con_volv = 37;
  c.con_dls = -1;
  c.con_ar = 2147483647;
  // The int32 minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in
  // int.
  c.con_eq = -2147483647 - 1;
  c.skin_name = QStringLiteral("8");
  c.skin_path = QStringLiteral("C:'s 皮肤\\路径");
  c.now_psi = 12;
  c.sort = 11;
  c.circle = 1002;
  SaveConfig(&c);
  TTSC* back = LoadConfig();
  EXPECT_EQ(back->con_volv, 37);
  EXPECT_EQ(back->con_dls, -1);
  EXPECT_EQ(back->con_ar, 2147483647);
  EXPECT_EQ(back->con_eq, -2147483647 - 1);
  EXPECT_EQ(back->skin_name, QStringLiteral("8"));
  EXPECT_EQ(back->skin_path, QStringLiteral("C:'s 皮肤\\路径"));
  EXPECT_EQ(back->now_psi, 12);
  EXPECT_EQ(back->sort, 11);
  EXPECT_EQ(back->circle, 1002);
}

TEST_F(StoreTest, EachLoadMakesANewRecordAndEarlierOnesStayValid) {
  Init();
  TTSC* first = LoadConfig();
  // Only the first record changes. The table keeps 100, which the second load reads into its own
  // record.
  first->con_volv = 5;  // changed in memory only
  TTSC* second = LoadConfig();
  EXPECT_NE(first, second);
  EXPECT_EQ(CurConfig, second);
  EXPECT_EQ(first->con_volv, 5);
  EXPECT_EQ(second->con_volv, 100);
}

TEST_F(StoreTest, NullSkinPathReadsEmptyAndIsWrittenBackAsText) {
  Init();
  // A fresh store's skin_path is NULL. It reads as an empty string, and SaveConfig writes that
  // back as text, not NULL.
  ASSERT_EQ(Scalar(QStringLiteral("select skin_path is null from quavel_config")), "1");
  SaveConfig(LoadConfig());
  EXPECT_EQ(Scalar(QStringLiteral("select typeof(skin_path) from quavel_config")), "text");
  ExpectDefaults(*LoadConfig());
}

TEST_F(StoreTest, TableWithoutRowFailsLoadAfterMakingTheRecord) {
  Init();
  Exec(QStringLiteral("delete from quavel_config"));
  // Cleared so that the check below shows this failing load is what set it.
  CurConfig = nullptr;
  try {
    // LoadConfig makes a zeroed record and sets CurConfig before it fails on con_volv, the first
    // field, because there is no row.
    LoadConfig();
    FAIL() << "no failure";
  } catch (const platform::ESQLiteException& e) {
    EXPECT_STREQ(e.what(), "Field con_volv Not found. Empty dataset");
  }
  ASSERT_NE(CurConfig, nullptr);
  EXPECT_EQ(CurConfig->con_volv, 0);
  EXPECT_EQ(CurConfig->skin_name, QString());
  EXPECT_EQ(CurConfig->circle, 0);

  TTSC c;
  c.con_volv = 50;
  // The update matches no row, so nothing is written and no error is raised.
  SaveConfig(&c);  // changes nothing, and succeeds
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from quavel_config")), "0");
}

TEST_F(StoreTest, TwoRowsLoadTheFirstAndSaveBoth) {
  Init();
  // Adds a second row. LoadConfig reads the first row, which still holds 100, and SaveConfig's
  // update writes both rows, so the second row's 1001 becomes 1003.
  Exec(QStringLiteral("insert into quavel_config(con_volv,con_sort,con_circle) values(20,11,1001)"));
  EXPECT_EQ(LoadConfig()->con_volv, 100);
  TTSC c = *CurConfig;
  c.con_volv = 64;
  c.skin_name = QStringLiteral("3");
  SaveConfig(&c);
  EXPECT_EQ(Scalar(QStringLiteral("select group_concat(con_volv || '/' || skin_name || '/' || "
                                  "con_circle, ' ') from quavel_config")),
            "64/3/1003 64/3/1003");
}

TEST_F(StoreTest, ConversionFailureKeepsTheFieldsReadBefore) {
  Init();
  // con_volv and con_ar read as given, and the NULL in con_eq fails to convert. Fields read before
  // the failure keep their values, and those after it keep the new record's zeros.
  Exec(QStringLiteral("update quavel_config set con_volv=70, con_ar=4, con_eq=null"));
  EXPECT_THROW(LoadConfig(), EConvertError);
  ASSERT_NE(CurConfig, nullptr);
  EXPECT_EQ(CurConfig->con_volv, 70);
  EXPECT_EQ(CurConfig->con_dls, 0);
  EXPECT_EQ(CurConfig->con_ar, 4);
  EXPECT_EQ(CurConfig->skin_name, QString());  // after the failing column: never read
  EXPECT_EQ(CurConfig->circle, 0);

  struct Case {
    const char* assignment;
  };
  // Each case sets one value that does not convert: a word, a number above 32 bits, an empty text,
  // or digits followed by a letter. The reset on the next line first makes every other column
  // valid, so only the assigned column can fail.
  for (const Case& c : {Case{"con_psi='first'"}, Case{"con_circle=4294967296"},
                        Case{"con_sort=''"}, Case{"con_dls='1x'"}}) {
    Exec(QStringLiteral("update quavel_config set con_eq=0, con_psi=0, con_circle=1003, "
                        "con_sort=10, con_dls=0"));
    Exec(QStringLiteral("update quavel_config set ") + QString::fromLatin1(c.assignment));
    EXPECT_THROW(LoadConfig(), EConvertError) << c.assignment;
  }
}

TEST_F(StoreTest, FailureBeforeTheRecordLeavesCurConfig) {
  Init();
  TTSC* before = LoadConfig();
  Exec(QStringLiteral("drop table quavel_config"));
  // The query fails before any record is made, so CurConfig keeps the earlier pointer.
  EXPECT_THROW(LoadConfig(), platform::ESQLiteException);
  EXPECT_EQ(CurConfig, before);
  EXPECT_THROW(SaveConfig(before), platform::ESQLiteException);
  // A null record is refused with invalid_argument.
  EXPECT_THROW(SaveConfig(nullptr), std::invalid_argument);
}
