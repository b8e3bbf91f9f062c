import { test, expect } from './support/fixtures.js'
import { answerNextDialog, expectToast, openSettings } from './settings-helpers.js'

// A second agent of the same workspace, signed in through the API.
async function colleague(api, workspace) {
  const account = { email: `colleague-${Date.now()}@example.test`, password: 'colleague-pass-1' }
  await api.request('/api/agent/agents', {
    method: 'POST',
    body: { ...account, name: '동료', maxConcurrent: 5, allowedSiteIds: [] },
    token: workspace.token,
  })
  const login = await api.request('/api/auth/login', { method: 'POST', body: account })
  return login.token
}

test.describe('macros tab', () => {
  // The machine is shared; a journey through the real server takes a while.
  test.describe.configure({ timeout: 60_000 })

  test('creates, edits and removes a macro; blank fields and server refusals are reported', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    await openSettings(page, server, 'macros')
    await expect(page.getByText('매크로가 없어요. "+ 새 매크로"로 추가해보세요.')).toBeVisible()

    await page.getByRole('button', { name: '+ 새 매크로' }).click()
    const card = page.locator('.macro-card').first()
    await expect(card.getByRole('button', { name: '삭제' })).toHaveCount(0)
    await card.getByLabel('단축어').fill('   ')
    await card.getByLabel('본문').fill('본문')
    await card.getByRole('button', { name: '저장' }).click()
    await expectToast(page, '단축어와 본문은 필수입니다', 'err')

    await card.getByLabel('단축어').fill('x'.repeat(65))
    await card.getByRole('button', { name: '저장' }).click()
    await expectToast(page, "저장 실패: 'shortcut' 값이 너무 깁니다", 'err')

    await card.getByLabel('단축어').fill(' hello ')
    await card.getByLabel('제목').fill('첫 인사')
    await card.getByLabel('본문').fill('안녕하세요!\n무엇을 도와드릴까요?')
    await card.getByLabel('공유 매크로').check()
    await card.getByRole('button', { name: '저장' }).click()
    await expectToast(page, '매크로 저장됨', 'ok')

    const [saved] = await api.request('/api/agent/macros', { token: workspace.token })
    expect(saved).toMatchObject({ shortcut: ' hello ', title: '첫 인사', body: '안녕하세요!\n무엇을 도와드릴까요?', isShared: true })

    const reloaded = page.locator('.macro-card').first()
    await expect(reloaded.getByLabel('단축어')).toHaveValue(' hello ')
    const cancelled = answerNextDialog(page, { accept: false })
    await reloaded.getByRole('button', { name: '삭제' }).click()
    expect(await cancelled).toBe('삭제할까요?')
    const confirmed = answerNextDialog(page)
    await reloaded.getByRole('button', { name: '삭제' }).click()
    await confirmed
    await expectToast(page, '삭제됨', 'ok')
    await expect(page.locator('.macro-card')).toHaveCount(0)
  })

  test('a colleague’s shared macro is editable until its shared flag is cleared, then read-only', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    const token = await colleague(api, workspace)
    await api.request('/api/agent/macros', {
      method: 'POST',
      body: { shortcut: 'refund', title: '환불', body: '환불은 7일 이내 가능합니다.', isShared: true },
      token,
    })
    await openSettings(page, server, 'macros')
    const card = page.locator('.macro-card').first()
    await expect(card.getByLabel('단축어')).toHaveValue('refund')
    await expect(card.getByLabel('본문')).toBeEnabled()
    await expect(card.getByRole('button', { name: '저장' })).toBeVisible()

    // Clearing the flag takes the checkbox away at once, so it is clicked rather than unchecked.
    await expect(card.getByLabel('공유 매크로')).toBeChecked()
    await card.getByLabel('공유 매크로').click()
    await expect(card.getByText('읽기 전용')).toBeVisible()
    for (const field of ['단축어', '제목', '본문']) await expect(card.getByLabel(field)).toBeDisabled()
    await expect(card.getByRole('button')).toHaveCount(0)
    await expect(card.getByLabel('공유 매크로')).toHaveCount(0)
  })
})
