import { useNotificationsStore } from '../../stores/notifications.js'

// Toasts of the settings tabs: a success text, or a Korean prefix followed by the error's message.
export function useSettingsToast() {
  const notifications = useNotificationsStore()
  return {
    ok: (message) => notifications.toast(message, 'ok'),
    err: (message) => notifications.toast(message, 'err'),
    failed: (prefix, error) => notifications.toast(`${prefix}${error?.message ?? ''}`, 'err'),
  }
}
