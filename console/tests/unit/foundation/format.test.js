import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import {
  avatarColor,
  avatarInitial,
  formatDateTime,
  formatListTime,
  visitorDisplayName,
} from '../../../format.js'

beforeAll(() => {
  process.env.TZ = 'Asia/Seoul'
})
afterEach(() => vi.useRealTimers())

const hhmm = (iso) => new Date(iso).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' })

describe('formatListTime', () => {
  // Wednesday 2024-05-15, 00:01 in Seoul.
  const now = '2024-05-15T00:01:00+09:00'

  it.each([
    ['earlier today', '2024-05-15T00:00:30+09:00', () => hhmm('2024-05-15T00:00:30+09:00')],
    ['yesterday 23:59', '2024-05-14T23:59:00+09:00', () => `화 ${hhmm('2024-05-14T23:59:00+09:00')}`],
    ['one minute short of 7 days', '2024-05-08T00:02:00+09:00', () => `수 ${hhmm('2024-05-08T00:02:00+09:00')}`],
    ['exactly 7 × 24 hours ago', '2024-05-08T00:01:00+09:00', () => new Date('2024-05-08T00:01:00+09:00').toLocaleDateString()],
    ['a later day', '2024-05-16T09:30:00+09:00', () => `목 ${hhmm('2024-05-16T09:30:00+09:00')}`],
  ])('shows a message from %s', (_, value, expected) => {
    vi.useFakeTimers({ now: new Date(now) })
    expect(formatListTime(value)).toBe(expected())
  })

  it('uses the local calendar day, not the UTC one', () => {
    // 2024-05-14T15:30Z is 00:30 on the 15th in Seoul: today.
    vi.useFakeTimers({ now: new Date(now) })
    expect(formatListTime('2024-05-14T15:30:00Z')).toBe(hhmm('2024-05-14T15:30:00Z'))
  })
})

describe('formatDateTime', () => {
  it('shows the local date and time with seconds', () => {
    const text = formatDateTime('2024-05-15T03:04:05Z')
    expect(text).toBe(new Date('2024-05-15T03:04:05Z').toLocaleString())
    expect(text).toContain('05')
  })

  it.each([null, undefined, ''])('yields the empty text for %j', (value) => {
    expect(formatDateTime(value)).toBe('')
    expect(formatListTime(value)).toBe('')
  })
})

describe('avatarColor', () => {
  it.each([
    ['abc', '#3b82f6'],
    ['a', '#14b8a6'],
    ['', '#5b3df5'],
    [null, '#5b3df5'],
    [undefined, '#5b3df5'],
  ])('of %j is %s', (key, colour) => {
    expect(avatarColor(key)).toBe(colour)
  })

  it('wraps the hash at 2^32 for long keys', () => {
    const key = '상담원 이름이 아주 긴 경우 '.repeat(20)
    let hash = 0n
    for (const unit of key) hash = (hash * 31n + BigInt(unit.charCodeAt(0))) % 2n ** 32n
    const palette = ['#5b3df5', '#10b981', '#f59e0b', '#ef4444', '#3b82f6', '#a855f7', '#ec4899', '#14b8a6', '#f97316', '#06b6d4']
    expect(avatarColor(key)).toBe(palette[Number(hash % 10n)])
  })
})

describe('avatarInitial', () => {
  it.each([
    ['  kim', 'K'],
    ['김상담', '김'],
    ['   ', '?'],
    ['', '?'],
    [null, '?'],
  ])('of %j is %s', (name, initial) => {
    expect(avatarInitial(name)).toBe(initial)
  })
})

describe('visitorDisplayName', () => {
  const id = '3f2a9c1e-0b7d-4c1a-9e2f-123456789abc'
  it.each([
    ['Jane', 12, 'Jane'],
    ['  Jane  ', 12, 'Jane'],
    [null, 12, '방문자 #12 (3F2A9C1E)'],
    [null, null, '방문자 (3F2A9C1E)'],
    [null, 0, '방문자 (3F2A9C1E)'],
    ['Visitor', 3, '방문자 #3 (3F2A9C1E)'],
    ['  방문자  ', 3, '방문자 #3 (3F2A9C1E)'],
    ['테스트 방문자', 3, '방문자 #3 (3F2A9C1E)'],
    ['anonymous', 3, '방문자 #3 (3F2A9C1E)'],
    ['VISITOR', 3, 'VISITOR'],
    ['Test visitor', 3, 'Test visitor'],
  ])('names %j with number %j as %j', (name, number, expected) => {
    expect(visitorDisplayName(name, id, number)).toBe(expected)
  })

  it('labels a visitor without id with question marks', () => {
    expect(visitorDisplayName('', null, 5)).toBe('방문자 #5 (????????)')
  })
})
