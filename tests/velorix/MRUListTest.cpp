/*
 * Checks the recent-file list kept under the "MRUList" settings group. Adding moves a path to the
 * front and drops duplicates that differ only in case, and the capacity argument trims the oldest
 * entries. Loading skips empty or absent History keys, and captions give each item a numbered
 * accelerator.
 */
#include "UMRUList.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace vlx {
namespace {

class MRUListTest : public ::testing::Test {
protected:
  // The group is removed before and after each test, so entries stored by one test cannot reach
  // the next Load.
  void SetUp() override { QSettings().remove("MRUList"); }
  void TearDown() override { QSettings().remove("MRUList"); }
};

TEST_F(MRUListTest, NewestFirstWithoutDuplicatesIgnoringCase) {
  TMRUList List;
  List.Add("/data/a.vlx", 10);
  List.Add("/data/b.vlx", 10);
  List.Add("/DATA/A.VLX", 10);
  EXPECT_EQ(List.Items(), QStringList({"/DATA/A.VLX", "/data/b.vlx"}));
  // Stored: another list reads the same.
  TMRUList Other;
  Other.Load();
  EXPECT_EQ(Other.Items(), List.Items());
  EXPECT_EQ(QSettings().value("MRUList/History0").toString(), "/DATA/A.VLX");
  EXPECT_EQ(QSettings().value("MRUList/History2").toString(), "");
}

TEST_F(MRUListTest, CapacityDropsTheOldest) {
  TMRUList List;
  for (const char* Name : {"1", "2", "3", "4"}) List.Add(Name, 3);
  EXPECT_EQ(List.Items(), QStringList({"4", "3", "2"}));
  // A capacity of 0 empties the list rather than being ignored.
  List.Add("5", 0);
  EXPECT_TRUE(List.Items().isEmpty());
  // More than ten is never kept.
  for (int I = 0; I < 12; ++I) List.Add(QString::number(I), 50);
  EXPECT_EQ(List.Count(), MRUMaxCount);
  EXPECT_EQ(List.Items().first(), "11");
}

TEST_F(MRUListTest, EmptyAndMissingValuesAreSkipped) {
  QSettings Settings;
  Settings.setValue("MRUList/History0", "");
  Settings.setValue("MRUList/History3", "/x.vlx");
  Settings.setValue("MRUList/History9", "/y.vlx");
  Settings.sync();
  TMRUList List;
  List.Load();
  EXPECT_EQ(List.Items(), QStringList({"/x.vlx", "/y.vlx"}));
}

TEST_F(MRUListTest, CaptionsCarryAccelerators) {
  EXPECT_EQ(TMRUList::Caption(0, "/a.vlx"), "&1 /a.vlx");
  EXPECT_EQ(TMRUList::Caption(8, "/a.vlx"), "&9 /a.vlx");
  // The tenth item takes the 0 of "10" as its accelerator.
  EXPECT_EQ(TMRUList::Caption(9, "/a.vlx"), "1&0 /a.vlx");
}

}  // namespace
}  // namespace vlx
