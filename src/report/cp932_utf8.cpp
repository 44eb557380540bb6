#include "report/cp932_utf8.h"

#include <cstdint>

#include "base/utf8.h"
#include "report/stage_report.h"

namespace zorep {
namespace {

// A double-byte character: its two bytes in code page 932, lead byte high,
// and its Unicode code point.
struct Character {
  std::uint16_t cp932;
  std::uint16_t unicode;
};

// Exactly the double-byte characters of the stage titles, the header's
// label, the days' unit and the column labels, in the order of their bytes.
constexpr Character kCharacters[] = {
    {0x8145, 0x30FB},  // ・
    {0x815B, 0x30FC},  // ー
    {0x8260, 0xFF21},  // Ａ
    {0x8264, 0xFF25},  // Ｅ
    {0x8266, 0xFF27},  // Ｇ
    {0x8272, 0xFF33},  // Ｓ
    {0x8273, 0xFF34},  // Ｔ
    {0x82A2, 0x3044},  // い
    {0x82A6, 0x3048},  // え
    {0x82AD, 0x304F},  // く
    {0x82AF, 0x3051},  // け
    {0x82B5, 0x3057},  // し
    {0x82B9, 0x305B},  // せ
    {0x82BD, 0x305F},  // た
    {0x82BF, 0x3061},  // ち
    {0x82C2, 0x3064},  // つ
    {0x82C4, 0x3066},  // て
    {0x82CC, 0x306E},  // の
    {0x82E7, 0x3089},  // ら
    {0x82E8, 0x308A},  // り
    {0x82EA, 0x308C},  // れ
    {0x8341, 0x30A2},  // ア
    {0x8342, 0x30A3},  // ィ
    {0x8349, 0x30AA},  // オ
    {0x8356, 0x30B7},  // シ
    {0x8358, 0x30B9},  // ス
    {0x8365, 0x30C6},  // テ
    {0x8369, 0x30CA},  // ナ
    {0x8379, 0x30DA},  // ペ
    {0x837B, 0x30DC},  // ボ
    {0x838B, 0x30EB},  // ル
    {0x88B3, 0x5727},  // 圧
    {0x88CD, 0x56F2},  // 囲
    {0x88EA, 0x4E00},  // 一
    {0x895E, 0x904B},  // 運
    {0x895F, 0x96F2},  // 雲
    {0x8971, 0x885B},  // 衛
    {0x897A, 0x8D8A},  // 越
    {0x8987, 0x63F4},  // 援
    {0x8988, 0x6CBF},  // 沿
    {0x898F, 0x7E01},  // 縁
    {0x89A4, 0x738B},  // 王
    {0x89BA, 0x4E0B},  // 下
    {0x89CD, 0x6CB3},  // 河
    {0x89CE, 0x706B},  // 火
    {0x89DF, 0x904E},  // 過
    {0x89EF, 0x4F1A},  // 会
    {0x89F1, 0x56DE},  // 回
    {0x8A43, 0x6D77},  // 海
    {0x8A4D, 0x51F1},  // 凱
    {0x8A4F, 0x5916},  // 外
    {0x8A58, 0x8857},  // 街
    {0x8A78, 0x5CB3},  // 岳
    {0x8AD2, 0x9084},  // 還
    {0x8AD4, 0x9593},  // 間
    {0x8AEE, 0x57FA},  // 基
    {0x8AEF, 0x5947},  // 奇
    {0x8AF2, 0x5C90},  // 岐
    {0x8B75, 0x4E18},  // 丘
    {0x8B7B, 0x5BAE},  // 宮
    {0x8B8B, 0x7D66},  // 給
    {0x8B8C, 0x65E7},  // 旧
    {0x8BAB, 0x5883},  // 境
    {0x8BAC, 0x5CE1},  // 峡
    {0x8BAD, 0x5F37},  // 強
    {0x8BB3, 0x6559},  // 教
    {0x8BB4, 0x6A4B},  // 橋
    {0x8BF3, 0x7A7A},  // 空
    {0x8C4A, 0x7E70},  // 繰
    {0x8C52, 0x8ECD},  // 軍
    {0x8C6F, 0x7D4C},  // 経
    {0x8C76, 0x8A08},  // 計
    {0x8C82, 0x6483},  // 撃
    {0x8C88, 0x6C7A},  // 決
    {0x8C8E, 0x6708},  // 月
    {0x8CB4, 0x539F},  // 原
    {0x8CB6, 0x5E7B},  // 幻
    {0x8CC3, 0x53E4},  // 古
    {0x8CCE, 0x6E56},  // 湖
    {0x8CE3, 0x5F8C},  // 後
    {0x8CEC, 0x8B77},  // 護
    {0x8CF8, 0x52B9},  // 効
    {0x8D55, 0x653B},  // 攻
    {0x8D60, 0x6E2F},  // 港
    {0x8D67, 0x7D05},  // 紅
    {0x8D72, 0x8352},  // 荒
    {0x8D73, 0x884C},  // 行
    {0x8D7A, 0x9271},  // 鉱
    {0x8D7C, 0x92FC},  // 鋼
    {0x8D7E, 0x964D},  // 降
    {0x8D82, 0x9AD8},  // 高
    {0x8D87, 0x5408},  // 合
    {0x8D91, 0x56FD},  // 国
    {0x8D92, 0x7A40},  // 穀
    {0x8D95, 0x9ED2},  // 黒
    {0x8DBB, 0x7802},  // 砂
    {0x8DC5, 0x6700},  // 最
    {0x8DC7, 0x585E},  // 塞
    {0x8DD4, 0x7826},  // 砦
    {0x8DEC, 0x4F5C},  // 作
    {0x8E4F, 0x4E09},  // 三
    {0x8E52, 0x5C71},  // 山
    {0x8E73, 0x5E02},  // 市
    {0x8E74, 0x5E2B},  // 師
    {0x8E80, 0x6B7B},  // 死
    {0x8E9F, 0x6B21},  // 次
    {0x8EBC, 0x6E7F},  // 湿
    {0x8EE7, 0x5B88},  // 守
    {0x8EF1, 0x9996},  // 首
    {0x8F49, 0x7D42},  // 終
    {0x8F50, 0x8972},  // 襲
    {0x8F8A, 0x6240},  // 所
    {0x8FE3, 0x4E0A},  // 上
    {0x8FE9, 0x57CE},  // 城
    {0x8FEA, 0x5834},  // 場
    {0x9058, 0x68EE},  // 森
    {0x906F, 0x5875},  // 塵
    {0x9077, 0x9663},  // 陣
    {0x9085, 0x6C34},  // 水
    {0x9094, 0x6570},  // 数
    {0x90A7, 0x5236},  // 制
    {0x90BB, 0x88FD},  // 製
    {0x90BC, 0x897F},  // 西
    {0x90E1, 0x96EA},  // 雪
    {0x90E8, 0x5360},  // 占
    {0x90EC, 0x5DDD},  // 川
    {0x90ED, 0x6226},  // 戦
    {0x90F9, 0x65CB},  // 旋
    {0x90FC, 0x7DDA},  // 線
    {0x9171, 0x5009},  // 倉
    {0x91AF, 0x8CCA},  // 賊
    {0x91BA, 0x6751},  // 村
    {0x91D1, 0x5E2F},  // 帯
    {0x91D2, 0x5F85},  // 待
    {0x91DE, 0x9000},  // 退
    {0x91E4, 0x53F0},  // 台
    {0x91E5, 0x5927},  // 大
    {0x91E6, 0x7B2C},  // 第
    {0x9244, 0x596A},  // 奪
    {0x924A, 0x8C37},  // 谷
    {0x9259, 0x70AD},  // 炭
    {0x9263, 0x56E3},  // 団
    {0x926E, 0x5730},  // 地
    {0x92AC, 0x753A},  // 町
    {0x92C7, 0x8FFD},  // 追
    {0x92F0, 0x633A},  // 挺
    {0x9350, 0x64A4},  // 撤
    {0x9353, 0x9244},  // 鉄
    {0x9356, 0x5929},  // 天
    {0x935F, 0x70B9},  // 点
    {0x9360, 0x4F1D},  // 伝
    {0x936E, 0x6E21},  // 渡
    {0x9373, 0x90FD},  // 都
    {0x9380, 0x51CD},  // 凍
    {0x938C, 0x6771},  // 東
    {0x9394, 0x706F},  // 灯
    {0x93AA, 0x982D},  // 頭
    {0x93AC, 0x95D8},  // 闘
    {0x93B9, 0x9053},  // 道
    {0x93BB, 0x5CE0},  // 峠
    {0x93CB, 0x7A81},  // 突
    {0x93EC, 0x5357},  // 南
    {0x93F1, 0x4E8C},  // 二
    {0x93FA, 0x65E5},  // 日
    {0x946A, 0x7834},  // 破
    {0x9470, 0x5EC3},  // 廃
    {0x9499, 0x6F20},  // 漠
    {0x94BD, 0x53CD},  // 反
    {0x94F2, 0x98DB},  // 飛
    {0x9558, 0x6C37},  // 氷
    {0x9594, 0x90E8},  // 部
    {0x959A, 0x4F0F},  // 伏
    {0x95AA, 0x5206},  // 分
    {0x95BA, 0x5175},  // 兵
    {0x95BD, 0x5E73},  // 平
    {0x95E2, 0x88DC},  // 補
    {0x95EF, 0x5305},  // 包
    {0x95FB, 0x65B9},  // 方
    {0x9643, 0x7832},  // 砲
    {0x9653, 0x4EA1},  // 亡
    {0x9659, 0x5FD8},  // 忘
    {0x9668, 0x9632},  // 防
    {0x966B, 0x5317},  // 北
    {0x96A6, 0x5CAC},  // 岬
    {0x96A7, 0x5BC6},  // 密
    {0x96B6, 0x9727},  // 霧
    {0x96BE, 0x660E},  // 明
    {0x96C0, 0x8FF7},  // 迷
    {0x96E9, 0x591C},  // 夜
    {0x96EC, 0x91CE},  // 野
    {0x9776, 0x8981},  // 要
    {0x9792, 0x5D50},  // 嵐
    {0x97A4, 0x9678},  // 陸
    {0x97A6, 0x7387},  // 率
    {0x97AA, 0x7565},  // 略
    {0x97CB, 0x9675},  // 陵
    {0x97CC, 0x9818},  // 領
    {0x97D1, 0x6797},  // 林
    {0x97EC, 0x970A},  // 霊
    {0x9840, 0x84EE},  // 蓮
    {0x9848, 0x8DEF},  // 路
    {0x984C, 0x5ECA},  // 廊
    {0x9870, 0x6E7E},  // 湾
    {0x9AC6, 0x5821},  // 堡
    {0x9AD0, 0x589F},  // 墟
};

constexpr bool IsLeadByte(unsigned byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

constexpr bool IsTrailByte(unsigned byte) {
  return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

// Every entry is a pair of code page 932, ordered for the search below, and
// names a character of the Basic Multilingual Plane outside ASCII and the
// surrogates.
constexpr bool TableIsSound() {
  unsigned previous = 0;
  for (const Character& c : kCharacters) {
    if (!IsLeadByte(c.cp932 >> 8U) || !IsTrailByte(c.cp932 & 0xFFU) || c.cp932 <= previous ||
        c.unicode < 0x80 || (c.unicode >= 0xD800 && c.unicode <= 0xDFFF)) {
      return false;
    }
    previous = c.cp932;
  }
  return true;
}
static_assert(TableIsSound());

// The code point of the pair, or 0 when the table has none.
constexpr unsigned CodePointOf(unsigned pair) {
  std::size_t low = 0;
  std::size_t high = sizeof kCharacters / sizeof kCharacters[0];
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (kCharacters[middle].cp932 < pair) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < sizeof kCharacters / sizeof kCharacters[0] && kCharacters[low].cp932 == pair
             ? kCharacters[low].unicode
             : 0;
}

constexpr bool Convert(std::string_view text, char* out, std::size_t capacity,
                       std::size_t& length) {
  length = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (length == capacity) {
        return false;
      }
      out[length++] = text[i];
      continue;
    }
    if (i + 1 == text.size()) {
      return false;
    }
    const unsigned unicode = CodePointOf(byte << 8U | static_cast<unsigned char>(text[++i]));
    if (unicode == 0) {
      return false;
    }
    char bytes[4] = {};
    const std::size_t size = EncodeUtf8(unicode, bytes);
    if (capacity - length < size) {
      return false;
    }
    for (std::size_t b = 0; b < size; ++b) {
      out[length++] = bytes[b];
    }
  }
  return true;
}

// Whether all of `text` converts.
constexpr bool Converts(std::string_view text) {
  char out[3 * kReportLineLength] = {};
  std::size_t length = 0;
  return Convert(text, out, sizeof out, length);
}

// The labels convert as they stand; the titles, defined elsewhere, are
// converted one by one in the tests.
static_assert(Converts(kHeaderLabel) && Converts(kDaysUnit) && Converts(kColumnLabels));

}  // namespace

bool Cp932ToUtf8(std::string_view text, char* out, std::size_t capacity, std::size_t& length) {
  return Convert(text, out, capacity, length);
}

}  // namespace zorep
