// Rules of the blacklist tab.

export const BLACKLIST_KINDS = Object.freeze([
  { value: 'Ip', label: 'IP' },
  { value: 'Email', label: '이메일' },
  { value: 'Keyword', label: '키워드' },
])

export function isBlankValue(form) {
  return form.value.trim() === ''
}

export function blacklistAdditionBody(form) {
  const body = { kind: form.kind, value: form.value.trim() }
  const reason = form.reason.trim()
  if (reason !== '') body.reason = reason
  return body
}
