// Full page loads: the only two ways the console leaves its single page.
export function loadPage(path) {
  window.location.assign(new URL(path, window.location.origin).href)
}

export function reloadPage() {
  window.location.reload()
}
