// Shared steps of the settings journeys.
import { expect } from './support/fixtures.js'

export async function openSettings(page, server, tab = '') {
  await page.goto(`${server.consoleUrl}settings${tab ? `/${tab}` : ''}`)
  await expect(page.locator('.settings-nav')).toBeVisible()
}

export function toast(page, message, kind) {
  return page.locator(`.toast.${kind} .toast-message`).filter({ hasText: new RegExp(`^${escapeRegExp(message)}$`) })
}

export async function expectToast(page, message, kind) {
  await expect(toast(page, message, kind)).toBeVisible()
}

// Answers the next blocking dialog (confirm or prompt) and yields its text.
export function answerNextDialog(page, { accept = true, answer } = {}) {
  return new Promise((resolve) => {
    page.once('dialog', async (dialog) => {
      const message = dialog.message()
      if (accept) await dialog.accept(answer)
      else await dialog.dismiss()
      resolve(message)
    })
  })
}

// Switches to another tab through the navigation and back, which recreates the tab.
export async function reopenTab(page, label, other = '워크스페이스') {
  await page.locator('.settings-nav-item', { hasText: other }).click()
  await expect(page.locator('.settings-head h1')).toHaveText(other)
  await page.locator('.settings-nav-item', { hasText: label }).click()
  await expect(page.locator('.settings-head h1')).toHaveText(label)
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')
}
