// Display helpers: one way of showing times, avatars and visitor names. Pure, and never failing on
// missing input. Times use the platform's locale and time zone.

export const avatarPalette = [
  '#5b3df5', '#10b981', '#f59e0b', '#ef4444', '#3b82f6',
  '#a855f7', '#ec4899', '#14b8a6', '#f97316', '#06b6d4',
]

const WEEKDAYS = ['일', '월', '화', '수', '목', '금', '토']
const DAY_MS = 86_400_000

const PLACEHOLDER_VISITOR_NAMES = new Set([
  '테스트 방문자', '테스트방문자', 'Test Visitor', 'test visitor',
  'Anonymous', 'anonymous', 'Visitor', 'visitor', '방문자',
])

export function formatDateTime(value) {
  if (!value) return ''
  return new Date(value).toLocaleString()
}

function timeOfDay(date) {
  return date.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' })
}

function isSameLocalDay(a, b) {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
}

export function formatListTime(value) {
  if (!value) return ''
  const date = new Date(value)
  const now = new Date()
  if (isSameLocalDay(date, now)) return timeOfDay(date)
  if (now.getTime() - date.getTime() < 7 * DAY_MS) return `${WEEKDAYS[date.getDay()]} ${timeOfDay(date)}`
  return date.toLocaleDateString()
}

export function avatarColor(key) {
  const text = key ?? ''
  let hash = 0
  for (let i = 0; i < text.length; i++) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) >>> 0
  return avatarPalette[hash % avatarPalette.length]
}

export function avatarInitial(name) {
  const first = (name || '?').trim().charAt(0)
  return (first || '?').toUpperCase()
}

export function visitorDisplayName(name, visitorId, visitorNumber) {
  const trimmed = (name ?? '').trim()
  if (trimmed && !PLACEHOLDER_VISITOR_NAMES.has(trimmed)) return trimmed
  const shortId = (visitorId ?? '').replaceAll('-', '').slice(0, 8).toUpperCase() || '????????'
  return visitorNumber > 0 ? `방문자 #${visitorNumber} (${shortId})` : `방문자 (${shortId})`
}
