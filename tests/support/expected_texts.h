// What zorep must say in Japanese, in UTF-8: the one place where the tests
// spell it.  tests/texts_test.cpp holds the words of the sources to these
// texts; a front end's own tests compare what it shows with the same texts.
#pragma once

#include "save/save_summary.h"

namespace zorep::test::readable {

// The titles of the two file dialogs.
inline constexpr char kOpenTitle[] = "ザンテロス データ出力プログラム - 入力ファイル選択";
inline constexpr char kSaveTitle[] = "ザンテロス データ出力プログラム - 出力ファイル選択";

// The file dialogs' filters, pair after pair: what the list shows, then the
// pattern.
inline constexpr const char* kOpenFilter[] = {"ザンテロス セーブデータ (*.dat)", "*.dat"};
inline constexpr const char* kSaveFilter[] = {"テキストファイル (*.txt)", "*.txt",
                                              "すべてのファイル (*.*)", "*.*"};

// The run's messages.
inline constexpr char kNotSaveFile[] = "ザンテロスのセーブデータではありません。";
inline constexpr char kReplaceExtended[] =
    "名前の末尾に .txt を付けたファイルが既に存在します。\n上書きしますか？";
inline constexpr char kCannotCreate[] = "レポートファイルを作成できませんでした。";
inline constexpr char kWriteFailed[] =
    "レポートファイルを最後まで書き込めませんでした。\n書きかけのファイルは削除しました。";
inline constexpr char kWriteFailedLeftover[] =
    "レポートファイルを最後まで書き込めませんでした。\n書きかけのファイルを削除できませんでした。";
inline constexpr char kWrittenUnconfirmed[] =
    "レポートファイルを書き込みましたが、ディスクに保存されたことを確認できませんでした。";
inline constexpr char kCannotOpenSave[] = "セーブファイルを開けませんでした。";
inline constexpr char kDialogFailed[] = "ダイアログを表示できませんでした。";
inline constexpr char kOutputFailed[] = "レポートを標準出力に書き込めませんでした。";
inline constexpr char kReportIsTheSave[] =
    "読み込んだセーブファイルと同じファイルです。\nセーブファイルはレポートで上書きしません。";
inline constexpr char kReportIsASave[] =
    "ザンテロスのセーブデータです。\nセーブファイルはレポートで上書きしません。";
inline constexpr char kWriteFailedIncomplete[] =
    "レポートファイルを最後まで書き込めず、元の内容に戻すこともできませんでした。\n"
    "ファイルは不完全です。元の内容のコピーを残しました。";
inline constexpr char kCopyKept[] =
    "以前の実行が残したコピーは、このファイルのものと確かめられないため、書き戻さずに残しました。";

// The command line's word for an option given without its value.
inline constexpr char kMissingFormatValue[] =
    "オプション \"--format\" には値が要ります (report、text、csv、json、html のどれかです)";

// What stands before the name of a file that zorep kept.
inline constexpr char kKeptLabel[] = "残したファイル: ";
// What the terminal and the desktop say once the report is written.
inline constexpr char kWrotePattern[] = "%s に書き込みました (%u バイト)。";

// The line that follows a message about a file to say why it failed.
inline constexpr char kMissingCause[] = "ファイルまたはフォルダーが見つかりません。";
inline constexpr char kNoAccessCause[] = "アクセスが拒否されました。";
inline constexpr char kInUseCause[] = "ファイルは別のプログラムが使用中です。";
inline constexpr char kNoSpaceCause[] = "ディスクの空き容量が足りません。";
inline constexpr char kNotRegularFileCause[] = "通常のファイルではありません。";
inline constexpr char kNameTooLongCause[] = "ファイル名が長すぎます。";
inline constexpr char kReadOnlyCause[] = "ファイルは読み取り専用です。";

// The report's labels: the header's label with the blanks over which the
// total stands, the total's unit, and the column labels.
inline constexpr char kHeaderLabel[] = " 合計繰り越し日数       ";
inline constexpr char kDaysUnit[] = "日";
inline constexpr char kColumnLabels[] =
    "ＳＴＡＧＥ              経過日数 占領率 ペナルティ 戦闘効率 ボーナス 繰り越し日数";

// The stage titles without their blanks, stage 1 first.
inline constexpr const char* kStageTitles[kStageCount] = {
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

}  // namespace zorep::test::readable
