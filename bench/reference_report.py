#!/usr/bin/env python3
"""The stage report of a save file, written the straightforward way.

    reference_report.py SAVE REPORT

Reads the save with struct and writes the same 5,278 bytes that zorep writes
(checked with cmp by bench/compare.sh), as the yardstick zorep is timed
against.  It takes the names from its arguments and asks nothing.

The stage titles were decoded from the byte escapes of
src/report/stage_titles.cpp (code page 932) and are encoded back here.  The
two stored reals of each stage are decoded with zorep's integer rule from
src/save/stored_real.cpp: struct's '<f' followed by a multiplication by 100
would round differently for some values.
"""
import struct
import sys

SIGNATURE = b"Kz_arc SaveData ver2.4\0\0"
STAGE_COUNT = 62
RECORDS_OFFSET = 136
RECORD_LENGTH = 36
MINIMUM_LENGTH = RECORDS_OFFSET + STAGE_COUNT * RECORD_LENGTH  # 2,368
LARGEST = 2147483647

TITLES = [
    "国境の砦", "北方渡河作戦", "霧の峠", "鉄橋防衛戦", "砂塵の平原", "港町奪還",
    "夜間強襲", "雪原の補給路", "森林地帯突破", "第一次包囲戦", "要塞攻略", "川沿いの村",
    "峡谷の待ち伏せ", "丘陵地帯の攻防", "湿地帯行軍", "鉄道分岐点", "空挺降下作戦", "旧市街の戦い",
    "灯台岬", "補給基地襲撃", "山岳砲兵陣地", "第二次包囲戦", "撤退援護", "凍てつく湖",
    "東部戦線", "砂漠のオアシス", "地下水路", "製鉄所防衛", "飛行場制圧", "荒野の追撃戦",
    "王都外縁", "運河の橋頭堡", "嵐の上陸作戦", "炭鉱の町", "西部国境線", "密林の古道",
    "雲海の高地", "廃墟の教会", "第三次包囲戦", "海峡突破", "南部穀倉地帯", "大河決戦",
    "黒い森", "鉱山都市", "夜明けの反攻", "地平線の要塞", "火山帯", "氷河越え",
    "旧王宮", "首都防衛線の死守作戦", "最終防衛線", "終戦の丘", "外伝・砂の城", "外伝・月下の奇襲",
    "外伝・幻の師団", "外伝・海賊湾", "外伝・天空回廊", "外伝・忘れられた砦", "外伝・鋼の亡霊", "外伝・氷の迷宮",
    "外伝・紅蓮の谷", "外伝・最後の凱旋",
]
HEADER_LABEL = " 合計繰り越し日数".encode("cp932")
DAYS = "日".encode("cp932")
COLUMN_LABELS = (
    "ＳＴＡＧＥ              経過日数 占領率 ペナルティ 戦闘効率 ボーナス 繰り越し日数"
).encode("cp932")


def hundredths(b0, b1, b2, b3):
    """A stored binary32 real as a count of hundredths, as zorep counts it."""
    if 0x3C <= b3 <= 0x45:
        # The game's conversion: the fraction's share and (for an even
        # exponent) the leading one's share are each cut towards zero.
        s = 1 if b2 & 0x80 == 0 else 0
        x = 69 - b3
        m = b0 + 256 * b1 + 65536 * b2
        return m * 100 // 2 ** (s + 2 * x + 11) + s * 204800 // 4**x
    bits = b0 | b1 << 8 | b2 << 16 | b3 << 24
    exponent = bits >> 23 & 0xFF
    fraction = bits & 0x7FFFFF
    negative = bits >> 31 != 0
    if exponent == 0xFF:
        return LARGEST if fraction == 0 and not negative else 0
    if negative or exponent == 0:
        return 0
    scaled = (fraction | 0x800000) * 100
    shift = exponent - 150
    if shift >= 0:
        return LARGEST if shift >= 32 or scaled << shift > LARGEST else scaled << shift
    return 0 if -shift >= 64 else scaled >> -shift


def number(value, width):
    """Right-aligned in `width` columns; a wider number keeps its last digits."""
    return ("%d" % value)[-width:].rjust(width).encode("ascii")


def rate(count, width):
    """A count of hundredths as "iii.dd", the whole part in `width` columns."""
    magnitude = abs(count)
    whole = ("-" if count < 0 else "") + str(magnitude // 100)
    return whole[-width:].rjust(width).encode("ascii") + b".%02d" % (magnitude % 100)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: reference_report.py SAVE REPORT")
    with open(sys.argv[1], "rb") as save:
        data = save.read()
    if len(data) < MINIMUM_LENGTH or data[:24] != SIGNATURE:
        sys.exit("not a save file: " + sys.argv[1])

    total = data[52] | data[53] << 8 | data[54] << 16
    year, month, _, day, hour, minute, second = struct.unpack_from("<7H", data, 104)
    lines = [
        number(year, 4) + b"/" + number(month & 0xFF, 2) + b"/" + number(day & 0xFF, 2) + b" "
        + number(hour & 0xFF, 2) + b":" + number(minute & 0xFF, 2) + b":"
        + number(second & 0xFF, 2) + HEADER_LABEL + number(total, 7) + DAYS + b"\r\n\r\n",
        COLUMN_LABELS + b"\r\n",
    ]
    for n in range(STAGE_COUNT):
        record = struct.unpack_from("<4x4B4BH6xH6xiH2x", data, RECORDS_OFFSET + n * RECORD_LENGTH)
        occupation = hundredths(*record[0:4])
        efficiency = hundredths(*record[4:8])
        bonus, elapsed, carried, penalty = record[8:12]
        title = TITLES[n].encode("cp932").ljust(20)
        lines.append(
            number(n + 1, 2) + b" " + title + b" " + number(elapsed, 8) + b" "
            + rate(occupation, 3) + b" " + number(penalty, 10) + b" " + rate(efficiency, 5)
            + b" " + number(bonus, 8) + b" " + number(carried, 12) + b"\r\n")

    with open(sys.argv[2], "wb") as report:
        report.write(b"".join(lines))


if __name__ == "__main__":
    main()
