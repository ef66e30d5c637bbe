"""Reads an iCalendar file with python3-icalendar, a reader independent of
libical, and prints its events as JSON: summary, start, rule, categories,
UID, the alarms' offsets in seconds, the extra dates (RDATE) and the
rule this program writes beside them."""
import json
import sys

import icalendar


def categories(event):
    found = []
    value = event.get("categories")
    for one in value if isinstance(value, list) else [value] if value is not None else []:
        found.extend(part.strip() for part in one.to_ical().decode().split(","))
    return found


def extra_dates(event):
    value = event.get("rdate")
    lists = value if isinstance(value, list) else [value] if value is not None else []
    return [one.dt.isoformat() for dates in lists for one in dates.dts]


def main():
    with open(sys.argv[1], "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    events = []
    for event in calendar.walk("VEVENT"):
        rule = event.get("rrule")
        events.append({
            "summary": str(event.get("summary")),
            "start": event.decoded("dtstart").isoformat(),
            "allDay": event.get("dtstart").params.get("VALUE") == "DATE",
            "rule": rule.to_ical().decode() if rule is not None else "",
            "categories": categories(event),
            "uid": str(event.get("uid")),
            "alarms": [int(alarm.decoded("trigger").total_seconds()) for alarm in event.walk("VALARM")],
            "extraDates": extra_dates(event),
            "ownRule": str(event.get("x-perpetual-calendar-rule", "")),
        })
    json.dump(events, sys.stdout, ensure_ascii=False)


main()
