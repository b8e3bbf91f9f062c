// Shared steps of the settings journeys.
import { expect } from './support/fixtures.js'

export async function openSettings(page, server, tab = '') {
  await page.goto(`${server.consoleUrl}settings${tab ? `/${tab}` : ''}`)
  await expect(page.locator('.settings-nav')).toBeVisible()
}

export function toast(page, message, kind) {
  return page.locator(`.toast.${kind} .toast-message`).filter({ hasText: new RegExp(`^${escapeRegExp(message)}$`) })
}

// Expects the toast and closes it, so that a later toast of the same text is a new one.
export async function expectToast(page, message, kind) {
  const text = page.locator('.toast-message').filter({ hasText: new RegExp(`^${escapeRegExp(message)}$`) })
  const shown = page.locator(`.toast.${kind}`).filter({ has: text }).first()
  await expect(shown).toBeVisible()
  await shown.getByRole('button', { name: '닫기' }).click()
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
