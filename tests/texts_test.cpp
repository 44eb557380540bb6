// Every code page 932 text of zorep, decoded and compared with what it says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "report/stage_report.h"
#include "report/stage_titles.h"
#include "run/run_texts.h"
#include "support/test_support.h"

namespace zorep {
namespace {

using test::Cp932ToUtf8;

std::string Whole(const char* text, std::size_t size) {
  return std::string(text, size - 1);
}

#define TEXT(constant) Whole(constant, sizeof constant)

TEST(Cp932Texts, RunTexts) {
  EXPECT_EQ(Cp932ToUtf8(TEXT(kOpenTitle)), "ザンテロス データ出力プログラム - 入力ファイル選択");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kSaveTitle)), "ザンテロス データ出力プログラム - 出力ファイル選択");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kNotSaveFileText)), "ザンテロスのセーブデータではありません。");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kReplaceExtendedText)),
            "名前の末尾に .txt を付けたファイルが既に存在します。\n上書きしますか?");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kCannotCreateText)), "レポートファイルを作成できませんでした。");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kWriteFailedText)),
            "レポートファイルを最後まで書き込めませんでした。\n書きかけのファイルは削除しました。");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kCannotOpenSaveText)), "セーブファイルを開けませんでした。");
}

TEST(Cp932Texts, Causes) {
  EXPECT_EQ(Cp932ToUtf8(TEXT(kMissingCause)), "ファイルまたはフォルダーが見つかりません。");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kNoAccessCause)), "アクセスが拒否されました。");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kInUseCause)), "ファイルは別のプログラムが使用中です。");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kNoSpaceCause)), "ディスクの空き容量が足りません。");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kNotRegularFileCause)), "通常のファイルではありません。");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kNameTooLongCause)), "ファイル名が長すぎます。");
}

// Each part followed by its NUL; the literal's own NUL closes the list.
std::string NulSeparated(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& part : parts) {
    joined += part;
    joined += '\0';
  }
  return joined;
}

TEST(Cp932Texts, FiltersArePairsEndingInADoubleNul) {
  EXPECT_EQ(Cp932ToUtf8(TEXT(kOpenFilter)),
            NulSeparated({"ザンテロス セーブデータ (*.dat)", "*.dat"}));
  EXPECT_EQ(Cp932ToUtf8(TEXT(kSaveFilter)),
            NulSeparated({"テキストファイル (*.txt)", "*.txt", "すべてのファイル (*.*)", "*.*"}));
  EXPECT_EQ(std::string(kOpenFilter + sizeof kOpenFilter - 2, 2), std::string("\0\0", 2));
  EXPECT_EQ(std::string(kSaveFilter + sizeof kSaveFilter - 2, 2), std::string("\0\0", 2));
}

TEST(Cp932Texts, ReportLabels) {
  EXPECT_EQ(Cp932ToUtf8(TEXT(kHeaderLabel)), " 合計繰り越し日数       ");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kDaysUnit)), "日");
  EXPECT_EQ(Cp932ToUtf8(TEXT(kColumnLabels)),
            "ＳＴＡＧＥ              経過日数 占領率 ペナルティ 戦闘効率 ボーナス 繰り越し日数");
}

const char* const kTitles[kStageCount] = {
    "国境の砦",
    "北方渡河作戦",
    "霧の峠",
    "鉄橋防衛戦",
    "砂塵の平原",
    "港町奪還",
    "夜間強襲",
    "雪原の補給路",
    "森林地帯突破",
    "第一次包囲戦",
    "要塞攻略",
    "川沿いの村",
    "峡谷の待ち伏せ",
    "丘陵地帯の攻防",
    "湿地帯行軍",
    "鉄道分岐点",
    "空挺降下作戦",
    "旧市街の戦い",
    "灯台岬",
    "補給基地襲撃",
    "山岳砲兵陣地",
    "第二次包囲戦",
    "撤退援護",
    "凍てつく湖",
    "東部戦線",
    "砂漠のオアシス",
    "地下水路",
    "製鉄所防衛",
    "飛行場制圧",
    "荒野の追撃戦",
    "王都外縁",
    "運河の橋頭堡",
    "嵐の上陸作戦",
    "炭鉱の町",
    "西部国境線",
    "密林の古道",
    "雲海の高地",
    "廃墟の教会",
    "第三次包囲戦",
    "海峡突破",
    "南部穀倉地帯",
    "大河決戦",
    "黒い森",
    "鉱山都市",
    "夜明けの反攻",
    "地平線の要塞",
    "火山帯",
    "氷河越え",
    "旧王宮",
    "首都防衛線の死守作戦",
    "最終防衛線",
    "終戦の丘",
    // The ten extra stages.
    "外伝・砂の城",
    "外伝・月下の奇襲",
    "外伝・幻の師団",
    "外伝・海賊湾",
    "外伝・天空回廊",
    "外伝・忘れられた砦",
    "外伝・鋼の亡霊",
    "外伝・氷の迷宮",
    "外伝・紅蓮の谷",
    "外伝・最後の凱旋",
};

bool IsLeadByteOf932(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Each title: 3 to 10 double-byte characters, then blanks to 20 bytes, then
// the terminating zero; and it reads as the title it stands for.
TEST(StageTitles, ShapeAndText) {
  for (int n = 0; n < kStageCount; ++n) {
    const char* title = StageTitles[n];
    ASSERT_EQ(title[kStageTitleLength], '\0') << "stage " << n + 1;
    std::size_t length = 0;
    while (length < kStageTitleLength &&
           IsLeadByteOf932(static_cast<unsigned char>(title[length]))) {
      EXPECT_NE(title[length + 1], '\0') << "stage " << n + 1;
      length += 2;
    }
    EXPECT_GE(length, 6u) << "stage " << n + 1;
    for (std::size_t i = length; i < kStageTitleLength; ++i) {
      EXPECT_EQ(title[i], ' ') << "stage " << n + 1 << " byte " << i;
    }
    EXPECT_EQ(Cp932ToUtf8(std::string(title, length)), kTitles[n]) << "stage " << n + 1;
  }
}

}  // namespace
}  // namespace zorep
