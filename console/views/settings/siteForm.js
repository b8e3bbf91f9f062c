// Rules of the sites tab: the working copy, the origins text and the request bodies.

export const WIDGET_POSITIONS = Object.freeze([
  { value: 'br', label: '우하단' },
  { value: 'bl', label: '좌하단' },
  { value: 'tr', label: '우상단' },
  { value: 'tl', label: '좌상단' },
])

export const DEFAULT_PRIMARY_COLOR = '#5b3df5'
export const DEFAULT_BUBBLE_ICON = '💬'
export const LOGO_MAX_BYTES = 512 * 1024

const deepCopy = (value) => JSON.parse(JSON.stringify(value))

// Lists show a site by its name, or by its id when the name is empty.
export function siteLabel(site) {
  return site.name || site.id
}

// A copy of the site that the form may edit freely: widget and bot are deep copies (every member
// the server stored is kept), allowedOrigins a copy of the list.
export function siteWorkingCopy(site) {
  return {
    ...deepCopy(site),
    allowedOrigins: [...(site.allowedOrigins ?? [])],
    widget: deepCopy(site.widget ?? {}),
    bot: deepCopy(site.bot ?? {}),
  }
}

export function originsToText(origins) {
  return (origins ?? []).join('\n')
}

// One origin per line; surrounding blanks and empty lines are dropped.
export function textToOrigins(text) {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '')
}

export function siteSaveBody(copy, originsText) {
  return {
    name: copy.name,
    allowedOrigins: textToOrigins(originsText),
    widget: copy.widget,
    bot: copy.bot,
  }
}

export function newSiteBody(id) {
  return { name: id, allowedOrigins: [], widget: {}, bot: {} }
}

export function isLogoTooLarge(byteSize) {
  return byteSize > LOGO_MAX_BYTES
}
