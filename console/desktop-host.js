// The host's script interfaces over its bridge object (see docs/desktop-bridge.md). Loaded only
// inside the desktop host, on the first bridge call.

const invoke = (operation, args = {}) => window.__TELVY__.invoke(operation, args)

export const notification = {
  isPermissionGranted: () => invoke('notification:is_permission_granted'),
  requestPermission: () => invoke('notification:request_permission'),
  notify: (title, body) => invoke('notification:notify', { title, body }),
}

export const invokeCommand = (command, args) => invoke(command, args)

export const updater = {
  check: () => invoke('updater:check'),
  downloadAndInstall: (update) => invoke('updater:download_and_install', { version: update.version }),
}

export const app = {
  serverOrigin: () => invoke('app:server_origin'),
}
