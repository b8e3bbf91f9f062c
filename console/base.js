// The history base, chosen once from the page's path: /console/ when it begins with /console.
export function historyBase(pathname) {
  return pathname.startsWith('/console') ? '/console/' : '/'
}

export const appBase = historyBase(window.location.pathname)

// Address of a file of public/, which lies at the console's base.
export function publicFile(name) {
  return appBase + name
}
