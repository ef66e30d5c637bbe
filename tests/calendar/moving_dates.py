#!/usr/bin/python3
"""Easter and weekday-of-month dates for 1900-2100 from Python's own
libraries, as lines the rule test compares with:
  E <year> <orthodox YYYY-MM-DD> <western YYYY-MM-DD>
  W <year> <month> <weekday 1-7> <ordinal 1-5 or -1> <day or 0>"""
import calendar
from dateutil import easter

for year in range(1900, 2101):
    print("E", year, easter.easter(year, easter.EASTER_ORTHODOX), easter.easter(year, easter.EASTER_WESTERN))
    for month in range(1, 13):
        weeks = calendar.Calendar(firstweekday=0).monthdayscalendar(year, month)
        for weekday in range(7):
            days = [week[weekday] for week in weeks if week[weekday] != 0]
            for ordinal in range(1, 6):
                print("W", year, month, weekday + 1, ordinal, days[ordinal - 1] if ordinal <= len(days) else 0)
            print("W", year, month, weekday + 1, -1, days[-1])
