#!/usr/bin/python3
"""Reads PLAXON3.DBF in the current directory with the dbf module (not with our
engine) and prints, one "name|figure" a line, what the balance sheet and the
profit and loss account must show, in whole pounds: the account side by
account number, the nominal side by the chart's bands of codes."""
import sys

import dbf


def pounds(value):
    """Whole pounds as the report writes them: half away from zero, no "-0"."""
    whole = int(abs(value) + 0.5)
    return ("-" if value < 0 and whole else "") + str(whole)


def main():
    table = dbf.Table("PLAXON3.DBF")
    table.open(mode=dbf.READ_ONLY)
    bank = debtors = creditors = vat_due = 0.0
    nominal = {}  # code -> net paid less net received
    try:
        for record in table:
            if dbf.is_deleted(record):
                continue
            money = [record[f] or 0.0 for f in ("netrecd", "vatrecd", "netpaid", "vatpaid")]
            account = int(record["acc_no"] or 0)
            balance = money[0] + money[1] - money[2] - money[3]
            if 0 <= account <= 99:
                bank += balance
            elif 100 <= account <= 499:
                debtors += balance
            else:
                creditors += balance
            vat_due += money[1] - money[3]
            code = int(record["nl_no"] or 0)
            nominal[code] = nominal.get(code, 0.0) + money[2] - money[0]
    finally:
        table.close()

    def codes(low, high):
        return sum(v for c, v in nominal.items() if low <= c <= high)

    suspense = sum(v for c, v in nominal.items() if c == 0 or 440 <= c <= 499 or c < 0 or c > 899)
    profit = codes(1, 439)
    net_assets = codes(500, 799) + codes(880, 899) + bank + creditors + debtors - vat_due
    capital = codes(800, 879) + suspense + profit
    figures = {
        "bank": bank,
        "debtors": codes(600, 619) + debtors,
        "creditors": codes(680, 699) + creditors,
        "vat": codes(740, 759) - vat_due,
        "profit": profit,
        "gross profit": codes(1, 119),
        "fixtures": codes(500, 519),
        "net assets": net_assets,
        "capital side": capital,
    }
    for name, value in figures.items():
        print("%s|%s" % (name, pounds(value)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
