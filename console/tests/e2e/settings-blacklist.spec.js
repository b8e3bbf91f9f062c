import { test, expect } from './support/fixtures.js'
import { answerNextDialog, expectToast, openSettings, toast } from './settings-helpers.js'

test.describe('blacklist tab', () => {
  // The machine is shared; a journey through the real server takes a while.
  test.describe.configure({ timeout: 60_000 })

  test('adds trimmed entries that the server then enforces, and lifts them after confirmation', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    const visitor = await api.createVisitor(workspace.licenseKey, { name: '방문자' })
    await visitor.send('안녕하세요, 카지노 문의요')

    await openSettings(page, server, 'blacklist')
    await expect(page.getByText('차단된 항목이 없습니다')).toBeVisible()
    const kind = page.getByLabel('종류')
    await expect(kind.locator('option')).toHaveText(['IP', '이메일', '키워드'])
    await expect(kind).toHaveValue('Ip')

    await page.getByLabel('값').fill('   ')
    await page.getByRole('button', { name: '추가', exact: true }).click()
    await expectToast(page, '값을 입력하세요', 'err')

    await kind.selectOption('Keyword')
    await page.getByLabel('값').fill('  카지노  ')
    await page.getByLabel('사유').fill('   ')
    await page.getByRole('button', { name: '추가', exact: true }).click()
    await expectToast(page, '추가됨', 'ok')
    await expect(kind).toHaveValue('Keyword')
    await expect(page.getByLabel('값')).toHaveValue('')
    await expect(page.getByLabel('사유')).toHaveValue('')
    const entry = page.locator('.blacklist-entry')
    await expect(entry).toHaveCount(1)
    await expect(entry.locator('.blacklist-badge')).toHaveText('Keyword')
    await expect(entry.locator('.blacklist-value')).toHaveText('카지노')
    await expect(entry.locator('.blacklist-reason')).toHaveText('')
    const [stored] = await api.request('/api/agent/blacklist', { token: workspace.token })
    expect(stored).toMatchObject({ kind: 'Keyword', value: '카지노' })
    expect(stored).not.toHaveProperty('reason')

    // The chat server refuses the visitor's message that carries the keyword.
    await expect(visitor.send('카지노 링크 보내드려요')).rejects.toThrow(/ 403: /)

    await page.getByLabel('값').fill('카지노')
    await page.getByRole('button', { name: '추가', exact: true }).click()
    await expectToast(page, '추가 실패: 이미 차단 목록에 있습니다', 'err')
    await expect(page.getByLabel('값')).toHaveValue('카지노')

    await kind.selectOption('Ip')
    await page.getByLabel('값').fill('127.0.0.1')
    await page.getByLabel('사유').fill(' 테스트 차단 ')
    await page.getByRole('button', { name: '추가', exact: true }).click()
    await expectToast(page, '추가됨', 'ok')
    await expect(entry).toHaveCount(2)
    await expect(entry.filter({ hasText: '127.0.0.1' }).locator('.blacklist-badge')).toHaveText('Ip')
    await expect(entry.filter({ hasText: '127.0.0.1' }).locator('.blacklist-reason')).toHaveText('테스트 차단')
    // Every visitor from this address is now refused, however harmless the message.
    await expect(visitor.send('안녕하세요')).rejects.toThrow(/ 403: /)
    await expect(api.createVisitor(workspace.licenseKey, { name: '새 방문자' })).rejects.toThrow(/ 403: /)

    const ipEntry = entry.filter({ hasText: '127.0.0.1' })
    const cancelled = answerNextDialog(page, { accept: false })
    await ipEntry.getByRole('button', { name: '삭제' }).click()
    expect(await cancelled).toBe('해제할까요?')
    await expect(entry).toHaveCount(2)

    const confirmed = answerNextDialog(page)
    await ipEntry.getByRole('button', { name: '삭제' }).click()
    await confirmed
    await expect(entry).toHaveCount(1)
    await expect(toast(page, '삭제됨', 'ok')).toHaveCount(0)
    await visitor.send('안녕하세요')
  })
})
