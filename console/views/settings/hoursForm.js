// Rules of the business-hours tab.

export const DAY_NAMES = Object.freeze(['일', '월', '화', '수', '목', '금', '토'])

export function dayLabel(day) {
  return `${DAY_NAMES[day]}요일`
}

function defaultDay(day) {
  return { day, open: '09:00', close: '18:00', enabled: false }
}

// Exactly seven entries, Sunday first: the received entry of each day (the later one when a day
// comes twice) or the default. Entries for days outside 0 to 6 are dropped.
export function fillSchedule(schedule) {
  const byDay = new Map()
  for (const entry of Array.isArray(schedule) ? schedule : []) {
    if (Number.isInteger(entry?.day) && entry.day >= 0 && entry.day <= 6) byDay.set(entry.day, entry)
  }
  return DAY_NAMES.map((_name, day) => byDay.get(day) ?? defaultDay(day))
}

export function withSevenDays(record) {
  return { ...record, schedule: fillSchedule(record.schedule) }
}
