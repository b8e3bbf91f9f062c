// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { dayLabel, fillSchedule, withSevenDays } from '../../../views/settings/hoursForm.js'

const closed = (day) => ({ day, open: '09:00', close: '18:00', enabled: false })

describe('seven-day filling', () => {
  it('fills an empty or absent schedule with seven closed days', () => {
    const week = [0, 1, 2, 3, 4, 5, 6].map(closed)
    expect(fillSchedule([])).toEqual(week)
    expect(fillSchedule(undefined)).toEqual(week)
  })

  it('keeps received days in place and fills the others', () => {
    const monday = { day: 1, open: '08:30', close: '17:00', enabled: true }
    const filled = fillSchedule([monday])
    expect(filled.map((entry) => entry.day)).toEqual([0, 1, 2, 3, 4, 5, 6])
    expect(filled[1]).toEqual(monday)
    expect(filled[0]).toEqual(closed(0))
  })

  it('drops days outside 0 to 6 and lets the later of two entries win', () => {
    const filled = fillSchedule([
      { day: 7, open: '01:00', close: '02:00', enabled: true },
      { day: -1, open: '01:00', close: '02:00', enabled: true },
      { day: 3, open: '10:00', close: '11:00', enabled: true },
      { day: 3, open: '12:00', close: '13:00', enabled: false },
    ])
    expect(filled).toHaveLength(7)
    expect(filled[3]).toEqual({ day: 3, open: '12:00', close: '13:00', enabled: false })
  })

  it('carries the record’s other members along', () => {
    const record = withSevenDays({ timeZone: 'Asia/Seoul', enabled: true, offlineGreeting: 'bye', extra: 1, schedule: [] })
    expect(record).toMatchObject({ timeZone: 'Asia/Seoul', enabled: true, offlineGreeting: 'bye', extra: 1 })
    expect(record.schedule).toHaveLength(7)
  })

  it('labels Sunday and Saturday', () => {
    expect(dayLabel(0)).toBe('일요일')
    expect(dayLabel(6)).toBe('토요일')
  })
})
